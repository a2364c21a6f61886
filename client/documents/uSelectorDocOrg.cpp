/*
 * Lets the user choose an organisation in a modal window: SelectDocOrg fills the list for a
 * business, moves to the organisation already in use, and on OK copies the current row's values
 * out. Changes in the list, of rows or of cursor, keep refreshing whether a choice can be
 * confirmed.
 */
#include "uSelectorDocOrg.h"

#include "DataGrid.h"
#include "QrtValue.h"
#include "frDocOrg.h"
#include "uDocOrg.h"

#include <QApplication>
#include <QPushButton>

namespace qrt::client {

TSelectorDocOrg::TSelectorDocOrg(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор организации"), owner)
{
    setObjectName(QStringLiteral("SelectorDocOrg"));
    fDocOrg = new TfDocOrg(this, DocOrgUse::Picking);
    fDocOrg->loadState(QStringLiteral("TSelectorDocOrg"));
    setChooser(fDocOrg);
    connect(fDocOrg->grid(), &DataGrid::rowActivated, this, [this] { choose(); });
    connect(fDocOrg->dataSet(), &ClientDataSet::dataSetChanged, this, [this] { updateOk(); });
    connect(fDocOrg->dataSet(), &ClientDataSet::cursorMoved, this, [this] { updateOk(); });
    updateOk();
}

void TSelectorDocOrg::updateOk()
{
    setChoosable(fDocOrg->hasRows());
}

TDocOrgData TSelectorDocOrg::chosen()
{
    const auto text = [this](QStringView field) { return fDocOrg->currentValue(field).toString(); };
    return {fDocOrg->currentValue(u"id_Doc_Org"), text(u"OrgName"), text(u"Address"), text(u"OKPD"), text(u"OKPO"),
        text(u"Buh"), text(u"Chif"), text(u"KPP"), DocINNText(fDocOrg->currentValue(u"INN"))};
}

bool SelectDocOrg(const QVariant& business, TDocOrgData& org)
{
    TSelectorDocOrg dlg(QApplication::activeWindow());
    dlg.fDocOrg->SetBusiness(business);
    ClientDataSet* list = dlg.fDocOrg->dataSet();
    // The search result is ignored: when the organisation is not in the list, the picker still
    // opens, with no row matched.
    if (list->isActive() && !isNullish(org.id))
        list->locate(QStringLiteral("id_Doc_Org"), org.id);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled choice leaves the caller's org untouched.
    org = dlg.chosen();
    return true;
}

} // namespace qrt::client
