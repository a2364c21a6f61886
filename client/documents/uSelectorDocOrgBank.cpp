/*
 * Lets the user choose, and edit on the spot, the bank accounts of one organisation. One dataset
 * feeds the page, the OK state and the result. After a change the page calls storeBanks, which
 * sends the list to the server and loads it again, so LoadBanks must have set the organisation
 * first.
 */
#include "uSelectorDocOrgBank.h"

#include "DetailPage.h"

#include <QApplication>

#include <algorithm>

namespace qrt::client {

TSelectorDocOrgBank::TSelectorDocOrgBank(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор организации"), owner)
{
    setObjectName(QStringLiteral("SelectorDocOrgBank"));
    pgBank = MakeBankPage(&cdsBank, this);
    pgBank->setAfterChange([this] { storeBanks(); });
    pgBank->setRowActivation([this] { choose(); });
    setChooser(pgBank);
    connect(&cdsBank, &ClientDataSet::dataSetChanged, this, [this] { updateOk(); });
    connect(&cdsBank, &ClientDataSet::cursorMoved, this, [this] { updateOk(); });
    updateOk();
}

void TSelectorDocOrgBank::updateOk()
{
    setChoosable(cdsBank.isActive() && !cdsBank.isEmpty());
}

void TSelectorDocOrgBank::LoadBanks(const QVariant& org)
{
    m_org = org;
    OpenDetailList(cdsBank, QStringLiteral("dsOrgBank"), QStringLiteral("@id_Doc_Org"), org);
}

void TSelectorDocOrgBank::storeBanks()
{
    const int row = cdsBank.recNo();
    const QVariantList current{cdsBank.value(u"Bank"), cdsBank.value(u"Acc")};
    try {
        ApplyDetailList(cdsBank, QStringLiteral("id_Doc_Org"), m_org, QStringLiteral("Ошибка при сохранении"));
    } catch (...) {
        // The list shows again what the server keeps.
        LoadBanks(m_org);
        // Passed on after the reload, so the page that started the store still gets the error.
        throw;
    }
    LoadBanks(m_org);
    // The reload can change row numbers, so the remembered bank and account are looked up first.
    // If that pair is gone, the old number is used, capped by the count: row 5 with 4 rows left
    // gives 4.
    if (cdsBank.recordCount() > 0
        && !cdsBank.locate(QStringList{QStringLiteral("Bank"), QStringLiteral("Acc")}, current))
        cdsBank.setRecNo(std::min(row, cdsBank.recordCount()));
}

TDocBank TSelectorDocOrgBank::chosen() const
{
    return {cdsBank.asString(u"Bank"), cdsBank.asString(u"BIK"), cdsBank.asString(u"Acc"), cdsBank.asString(u"CorAcc"),
        cdsBank.asBoolean(u"DefBank")};
}

bool SelectDocOrgBank(const QVariant& org, TDocBank& bank)
{
    TSelectorDocOrgBank dlg(QApplication::activeWindow());
    dlg.LoadBanks(org);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    bank = dlg.chosen();
    return true;
}

} // namespace qrt::client
