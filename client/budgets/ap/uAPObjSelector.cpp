/*
 * Lets the user choose one rule of a business in a modal dialog and hands back its id and name
 * through the reference arguments. The dialog can be confirmed only while the list has rows, which
 * is checked again after it closes.
 */
#include "uAPObjSelector.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "frAPList.h"

#include <QApplication>

namespace qrt::client {

TAPObjSelector::TAPObjSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор условия"), owner)
{
    setObjectName(QStringLiteral("TAPObjSelector"));
    frame = new TfAPList(this, false, true);
    setChooser(frame);
    ClientDataSet* rows = frame->dataSet();
    connect(frame->grid(), &DataGrid::rowActivated, this, &TPickerDialog::choose);
    connect(rows, &ClientDataSet::dataSetChanged, this,
        [this, rows] { setChoosable(rows->isActive() && !rows->isEmpty()); });
    resize(560, 380);
}

bool SelectAPObj(QVariant& ruleId, QString& name, int business)
{
    TAPObjSelector picker(QApplication::activeWindow());
    picker.frame->SetBusiness(business);
    // Follows SetBusiness, because the current rule can be found only in its own business's list.
    // A null or non-positive id leaves the list as SetBusiness opened it.
    if (!isNullish(ruleId) && ruleId.toInt() > 0)
        picker.frame->openOn(ruleId);
    ClientDataSet* rows = picker.frame->dataSet();
    // Returning here leaves the caller's ruleId and name unchanged.
    if (ExecModal(picker) != QDialog::Accepted || !rows->isActive() || rows->isEmpty())
        return false;
    ruleId = rows->value(u"id_AP_Obj");
    name = rows->asString(u"Name");
    return true;
}

} // namespace qrt::client
