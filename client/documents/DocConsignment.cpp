/*
 * Builds the header groups of consignor and other parties out of the field helpers of TDocEditor,
 * which bind each control to a header field. The consignor's bank reaches the header by two
 * routes, the server's default in takeDefaultBank and the user's choice in pickBank, and both fill
 * the same four fields. Line totals are summed from the goods dataset when asked for and are not
 * kept.
 */
#include "DocConsignment.h"

#include "ActionGuard.h"
#include "DocVatLines.h"
#include "ExcelTemplate.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uBankData.h"
#include "uSelectorDocOrgBank.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TDocConsignment::TDocConsignment(const DocEditorTraits& traits, QWidget* parent)
    : TDocEditor(traits, parent)
{
}

QFormLayout* TDocConsignment::addGroup(const QString& title, QBoxLayout* row)
{
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    // Without a row the group takes a full row of the header form; within one, groups share the
    // width equally.
    if (row)
        row->addWidget(box, 1);
    else
        headerForm()->addRow(box);
    return form;
}

QBoxLayout* TDocConsignment::addGroupRow()
{
    auto* row = new QHBoxLayout;
    headerForm()->addRow(row);
    return row;
}

void TDocConsignment::addConsignorFields(QFormLayout* form)
{
    addOrgField(form, QStringLiteral("Название"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    auto* bankRow = new QHBoxLayout;
    auto* edBank = new QLineEdit(this);
    btnBank = new QPushButton(QStringLiteral("..."), this);
    btnBank->setObjectName(QStringLiteral("btnBank"));
    bankRow->addWidget(edBank, 1);
    bankRow->addWidget(btnBank);
    form->addRow(QStringLiteral("Банк"), bankRow);
    // The edit already sits in bankRow beside its button, so it is only bound here; addTextField
    // would give it a form row of its own.
    bindLine(edBank, QStringLiteral("Bank"), 255);
    connect(btnBank, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickBank(); }); });
    addTextField(form, QStringLiteral("Р/счет"), QStringLiteral("Acc"), 255);
    addTextField(form, QStringLiteral("Кор/с"), QStringLiteral("CorAcc"), 255);
    addCodeField(form, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
}

// The prefix is put before each field name, so "RC_" binds the bank to RC_Bank and the code to
// RC_BIK.
void TDocConsignment::addPartyFields(QFormLayout* form, const QString& prefix)
{
    addTextField(form, QStringLiteral("Название"), prefix + QStringLiteral("Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), prefix + QStringLiteral("Address"), 255);
    addTextField(form, QStringLiteral("Банк"), prefix + QStringLiteral("Bank"), 255);
    addTextField(form, QStringLiteral("Р/счет"), prefix + QStringLiteral("Acc"), 255);
    addTextField(form, QStringLiteral("Кор/с"), prefix + QStringLiteral("CorAcc"), 255);
    addCodeField(form, QStringLiteral("БИК"), prefix + QStringLiteral("BIK"), 9);
}

void TDocConsignment::takeDefaultBank()
{
    // Argument 0 is the organisation; the four empty ones are places for the answer, read back
    // below as arguments 1 to 4.
    const auto r = CallServerFull(QStringLiteral("Doc_OrgBankGetDef"),
        {cdsDoc.value(u"id_Doc_Org"), QVariant(), QVariant(), QVariant(), QVariant()});
    if (r.result.toInt() != 1)
        return;
    // Unlike pickBank, this neither starts an edit of the header nor posts it, so the caller has
    // to do both.
    cdsDoc.setValue(u"Bank", r.args.value(1));
    cdsDoc.setValue(u"BIK", PackedCode(r.args.value(2)));
    cdsDoc.setValue(u"Acc", r.args.value(3));
    cdsDoc.setValue(u"CorAcc", r.args.value(4));
}

void TDocConsignment::pickBank()
{
    TDocBank bank;
    if (!SelectDocOrgBank(cdsDoc.value(u"id_Doc_Org"), bank))
        return;
    // Typed but unread text is taken into the header first, or showFields below would replace it
    // with the old values. This also opens the edit that the next lines need.
    readFields();
    cdsDoc.setValue(u"Bank", bank.Bank);
    cdsDoc.setValue(u"BIK", PackedCode(bank.BIK));
    cdsDoc.setValue(u"Acc", bank.Acc);
    cdsDoc.setValue(u"CorAcc", bank.CorAcc);
    cdsDoc.post();
    showFields();
}

DocShipTotals TDocConsignment::shipTotals() const
{
    DocShipTotals t;
    // A document without a goods list gives zero totals.
    if (!cdsDocWare.isActive())
        return t;
    const auto sumOf = [](const RecordRef& r, const char16_t* field) {
        // A value that is empty or not a number counts as zero, so one blank weight does not spoil
        // the total.
        return DocMoney::fromVariant(r.value(field)).value_or(DocMoney());
    };
    for (int row = 0; row < cdsDocWare.recordCount(); ++row) {
        const RecordRef r = cdsDocWare.recordAt(row);
        t.summ = t.summ + sumOf(r, u"SummWare");
        t.amount = t.amount + sumOf(r, u"Amount");
        t.brutto = t.brutto + sumOf(r, u"Brutto");
        t.places = t.places + sumOf(r, u"PalaceCount");
        ++t.lines;
    }
    return t;
}

QString DocCodeText(const QVariant& value, const QString& fieldName)
{
    const QString text = isNullish(value) ? QString() : valueAsString(value).trimmed();
    return PadRequisiteCode(fieldName, text);
}

} // namespace qrt::client
