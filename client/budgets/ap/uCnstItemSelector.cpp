/*
 * Lets the user pick a named constant: the dialog wraps the constants frame, and SelectCnstItem()
 * runs it and copies out the current row.
 */
#include "uCnstItemSelector.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "frCnstItem.h"

#include <QApplication>

namespace qrt::client {

TCnstItemSelector::TCnstItemSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор параметра"), owner)
{
    setObjectName(QStringLiteral("TCnstItemSelector"));
    frame = new TfCnstItem(this, false, true);
    setChooser(frame);
    ClientDataSet* rows = frame->dataSet();
    connect(frame->grid(), &DataGrid::rowActivated, this, &TPickerDialog::choose);
    // Connected before SelectCnstItem() calls SetBusiness(), so the state of OK follows the rows
    // from the start.
    connect(rows, &ClientDataSet::dataSetChanged, this,
        [this, rows] { setChoosable(rows->isActive() && !rows->isEmpty()); });
    resize(460, 360);
}

bool SelectCnstItem(int business, QVariant& id, QString& name, double& value)
{
    TCnstItemSelector picker(QApplication::activeWindow());
    picker.frame->SetBusiness(business);
    if (!isNullish(id) && id.toInt() > 0)
        picker.frame->openOn(id);
    // Unless true is returned, id, name and value keep what the caller passed; the rows can still
    // be read after closing because picker lives on.
    ClientDataSet* rows = picker.frame->dataSet();
    if (ExecModal(picker) != QDialog::Accepted || !rows->isActive() || rows->isEmpty())
        return false;
    id = rows->value(u"id_CnstItem");
    name = rows->asString(u"Name");
    value = rows->asFloat(u"Val");
    return true;
}

} // namespace qrt::client
