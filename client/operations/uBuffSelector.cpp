/*
 * Wraps the buffer list in a modal picker. SelectBuff loads the list, stands on the caller's code,
 * runs the dialog and copies the current row out. Whether a row can be chosen follows the row
 * count at each data set change and once more after loading.
 */
#include "uBuffSelector.h"

#include "frBuffSelector.h"

#include "DataGrid.h"
#include "WindowHost.h"

namespace qrt::client {

TBuffSelector::TBuffSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор буфера"), owner)
{
    setObjectName(QStringLiteral("TBuffSelector"));
    fBuffSelector1 = new TfBuffSelector(this);
    setChooser(fBuffSelector1);
    ClientDataSet* rows = fBuffSelector1->dataSet();
    connect(fBuffSelector1->grid(), &DataGrid::rowActivated, this, &TPickerDialog::choose);
    connect(rows, &ClientDataSet::dataSetChanged, this,
        [this, rows] { setChoosable(rows->isActive() && !rows->isEmpty()); });
    resize(420, 320);
}

void TBuffSelector::Load(int code)
{
    fBuffSelector1->LoadList();
    fBuffSelector1->positionOn(code);
    setChoosable(!fBuffSelector1->dataSet()->isEmpty());
}

bool SelectBuff(int& code, QString& name)
{
    TBuffSelector picker(WindowHost::mainWindow());
    picker.Load(code);
    // Accepting an empty list counts as no choice, so code and name keep the caller's values.
    if (ExecModal(picker) != QDialog::Accepted || picker.fBuffSelector1->dataSet()->isEmpty())
        return false;
    code = picker.fBuffSelector1->currentCode();
    name = picker.fBuffSelector1->currentName();
    return true;
}

} // namespace qrt::client
