/*
 * Gives a picker its frame and its one way of ending with OK. The constructor puts an empty body
 * above the button box, and a derived picker fills that body through setChooser() or addGrid().
 * Both the OK button and an activated grid row end in choose(), and the enabled state of OK is the
 * only record of whether a choice is possible.
 */
#include "PickerDialog.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "OkCancelBox.h"
#include "QrtValue.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TPickerDialog::TPickerDialog(const QString& caption, QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { choose(); });
    m_buttons = buttons.box;
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    layout->addWidget(m_buttons);
}

void TPickerDialog::choose()
{
    // A row activation comes here without passing through the button, so the enabled state is
    // tested again; acceptChoice() is not asked while OK is disabled.
    if (m_ok->isEnabled() && acceptChoice())
        accept();
}

void TPickerDialog::setChooser(QWidget* chooser)
{
    m_body->addWidget(chooser, 1);
}

DataGrid* TPickerDialog::addGrid(ClientDataSet* dataSet, const QList<GridColumn>& columns)
{
    auto* grid = new DataGrid(this);
    grid->setReadOnly(true);
    grid->setMultiSelect(false);
    grid->setColumns(columns);
    grid->setDataSet(dataSet);
    setChooser(grid);
    connect(grid, &DataGrid::rowActivated, this, &TPickerDialog::choose);
    // OK is not set at this point, only when the signal arrives.
    connect(dataSet, &ClientDataSet::dataSetChanged, this, [this, dataSet] { setChoosable(!dataSet->isEmpty()); });
    return grid;
}

QPushButton* TPickerDialog::addClearButton(const QString& caption)
{
    m_clear = m_buttons->addButton(caption, QDialogButtonBox::ResetRole);
    // The result 2 stays distinct from Rejected (0) and Accepted (1), and this way out skips
    // acceptChoice().
    connect(m_clear, &QPushButton::clicked, this, [this] { done(Cleared); });
    return m_clear;
}

QPushButton* TPickerDialog::addButton(const QString& caption)
{
    return m_buttons->addButton(caption, QDialogButtonBox::ActionRole);
}

void TPickerDialog::setChoosable(bool on)
{
    m_ok->setEnabled(on);
}

void TPickerDialog::openOn(ClientDataSet& dataSet, const QString& keyField, const QVariant& id)
{
    dataSet.open();
    if (!isNullish(id))
        dataSet.locate(keyField, id);
}

} // namespace qrt::client
