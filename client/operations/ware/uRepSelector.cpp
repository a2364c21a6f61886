/*
 * Lets the user pick the other party of an operation, either from a short list of representatives
 * or through a wider search. SelectRepr fills the dialog's public fields, loads the list and runs
 * it modally. The dialog's result then decides the source of the answer: the current row after
 * Accepted, or the working object after ExtendedChoice.
 */
#include "uRepSelector.h"

#include "ClientDataSet.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "frRepSelector.h"

#include <QAction>
#include <QPushButton>
#include <QToolBar>

namespace qrt::client {

TRepSelector::TRepSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбрать контрагента"), owner)
{
    setObjectName(QStringLiteral("TRepSelector"));
    fRepSelector1 = new TfRepSelector(this);
    fRepSelector1->setObjectName(QStringLiteral("fRepSelector1"));
    // Only a choice here: no creating or editing of representatives.
    fRepSelector1->aNew->setVisible(false);
    fRepSelector1->aNew->setEnabled(false);
    fRepSelector1->aProperty->setEnabled(false);
    fRepSelector1->aProperty->setVisible(false);
    setChooser(fRepSelector1);
    Button1 = addButton(QStringLiteral("Расширенный поиск"));
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { extendedSearch(); });
    ClientDataSet* ds = fRepSelector1->cdsReprSelector();
    ds->setSource(ServerProviders());
    // The choose button follows the rows through later changes of the dataset; LoadReprs also sets
    // it directly, so the state after a load does not depend on this signal.
    connect(ds, &ClientDataSet::dataSetChanged, this, [this, ds] { setChoosable(ds->isActive() && !ds->isEmpty()); });
    setChoosable(false);
    resize(420, 320);
}

void TRepSelector::LoadReprs(const QVariant& outsideId, const QVariant& position)
{
    // A null outside id becomes 0 through toInt.
    fRepSelector1->LoadReprs(outsideId.toInt(), position);
    ClientDataSet* ds = fRepSelector1->cdsReprSelector();
    setChoosable(ds->isActive() && !ds->isEmpty());
}

TSelectedObj TRepSelector::chosenRepr()
{
    ClientDataSet* ds = fRepSelector1->cdsReprSelector();
    TSelectedObj sel;
    sel.ObjType = ObjRepr;
    sel.ObjID = ds->value(u"id_Repr");
    sel.ObjName = ds->asString(u"Name");
    sel.CAName = ds->value(u"CAName");
    sel.id_ContrAgent = ds->value(u"id_ContrAgent");
    sel.id_business = ds->value(u"id_Bsn");
    sel.BsnName = ds->asString(u"BsnName");
    return sel;
}

void TRepSelector::extendedSearch()
{
    // A given right decides the kind of search, and business is then not used; only without a
    // right is the search made within business.
    const bool chosen = !isNullish(right) ? SelectSysObjByRight(this, right, working, extra, kinds, 0)
                                          : SelectSysObjInBsn(this, business.toInt(), working, extra, kinds, 0, -1);
    // Closing with a code other than Accepted tells SelectRepr to take working instead of the
    // list's row. If the search is given up, the dialog stays open on its list.
    if (chosen)
        done(ExtendedChoice);
}

bool SelectRepr(QWidget* parent, const QVariant& right, const QVariant& business, const QVariant& position,
    ObjKinds kinds, const QVariant& extra, TSelectedObj& sel)
{
    TRepSelector dlg(parent);
    dlg.working = sel;
    dlg.kinds = kinds;
    dlg.right = right;
    dlg.business = business;
    dlg.extra = extra;
    // On the way in sel.ObjID is the outside id to list for, not the object to preselect; position
    // does that. The search works on a copy of sel, so a cancelled dialog leaves the caller's
    // object as it was.
    dlg.LoadReprs(sel.ObjID, position);
    const int result = ExecModal(dlg);
    if (result == QDialog::Accepted) {
        sel = dlg.chosenRepr();
        return true;
    }
    if (result == TRepSelector::ExtendedChoice) {
        sel = dlg.working;
        return true;
    }
    return false;
}

} // namespace qrt::client
