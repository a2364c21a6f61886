/*
 * Lets the user pick one row of an in-memory table from a drop-down and returns its key.
 * LookUpSelect builds the dialog, bind fills it through FillLookupCombo, and acceptChoice holds OK
 * back until chosenKey gives a value. FillLookupCombo stands apart from the dialog so that other
 * windows can fill their own combos.
 */
#include "uLookUpSelector.h"

#include "ClientDataSet.h"
#include "DialogService.h"
#include "WindowHost.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qrt::client {

TLookUpSelector::TLookUpSelector(const QString& caption, QWidget* owner)
    : TPickerDialog(caption, owner)
{
    setObjectName(QStringLiteral("LookUpSelector"));
    setMinimumSize(350, 97);
    cbLookUp = new QComboBox(this);
    cbLookUp->setMaxVisibleItems(8);
    body()->addWidget(new QLabel(QStringLiteral("Выберите вид"), this));
    body()->addWidget(cbLookUp);
    body()->addStretch(1);
}

void TLookUpSelector::bind(const ClientDataSet& table, const QString& keyField, const QString& displayField, int id)
{
    FillLookupCombo(cbLookUp, table, keyField, displayField, id);
}

QVariant TLookUpSelector::chosenKey() const
{
    return cbLookUp->currentIndex() < 0 ? QVariant() : cbLookUp->currentData();
}

bool TLookUpSelector::acceptChoice()
{
    // A row whose key is Null is refused just like no row at all, since both give a Null key.
    if (!chosenKey().isNull())
        return true;
    DialogService::ask({QMessageBox::Critical, QString(), QStringLiteral("Ничего не выбрано")}, this);
    cbLookUp->setFocus();
    return false;
}

void FillLookupCombo(QComboBox* combo, const ClientDataSet& table, const QString& keyField, const QString& displayField,
    const QVariant& id)
{
    combo->clear();
    // A table that isn't open leaves the combo empty, with nothing selected.
    if (table.isActive()) {
        const int key = table.requireField(keyField);
        const int text = table.requireField(displayField);
        for (int row = 0; row < table.recordCount(); ++row)
            combo->addItem(table.displayTextAt(row, text), table.valueAt(row, key));
    }
    // With keys 4 and 7, id 7 gives index 1, while id 9 gives -1 from findData and clears the
    // selection. Null is tested apart because toInt() would make it 0 and could hit a row with key
    // 0.
    combo->setCurrentIndex(id.isNull() ? -1 : combo->findData(id.toInt()));
}

bool LookUpSelect(
    const ClientDataSet& table, const QString& caption, const QString& keyField, int& id, const QString& displayField)
{
    TLookUpSelector dialog(caption, WindowHost::mainWindow());
    dialog.bind(table, keyField, displayField, id);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    id = dialog.chosenKey().toInt();
    return true;
}

} // namespace qrt::client
