#pragma once

// The dialog that asks for one row of a table in memory through a drop-down
// ("Выберите вид"), and LookUpSelect.

#include "PickerDialog.h"

class QComboBox;

namespace qrt::client {

class ClientDataSet;

class TLookUpSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TLookUpSelector(const QString& caption, QWidget* owner = nullptr);

    // Lists the table's rows by the display field, keyed by the key field,
    // and shows the row whose key is the id (none when no row has it).
    void bind(const ClientDataSet& table, const QString& keyField, const QString& displayField, int id);
    // The chosen row's key; Null when none is chosen.
    QVariant chosenKey() const;

    QComboBox* cbLookUp = nullptr;

protected:
    // Refuses OK with "Ничего не выбрано" while no row is chosen.
    bool acceptChoice() override;
};

// Fills the drop-down with the table's rows (display field, key as data) and
// shows the row whose key is the id; none when no row has it.
void FillLookupCombo(QComboBox* combo, const ClientDataSet& table, const QString& keyField, const QString& displayField,
    const QVariant& id);

// True on OK with the chosen row's key in id; false on cancel, id unchanged.
bool LookUpSelect(
    const ClientDataSet& table, const QString& caption, const QString& keyField, int& id, const QString& displayField);

} // namespace qrt::client
