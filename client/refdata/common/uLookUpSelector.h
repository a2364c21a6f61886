#pragma once

// The dialog that asks for one row of a table in memory through a drop-down
// ("Выберите вид"), and LookUpSelect.

#include "ExecModal.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QPushButton;

namespace qrt::client {

class ClientDataSet;

class TLookUpSelector : public QDialog {
    Q_OBJECT

public:
    explicit TLookUpSelector(const QString& caption, QWidget* owner = nullptr);

    // Lists the table's rows by the display field, keyed by the key field,
    // and shows the row whose key is the id (none when no row has it).
    void bind(const ClientDataSet& table, const QString& keyField, const QString& displayField, int id);
    // The chosen row's key; Null when none is chosen.
    QVariant chosenKey() const;

    QComboBox* cbLookUp = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    int run() { return ExecModal(*this); }
    // Tests answer the modal dialog; nullptr restores exec().
    static void setExecHook(std::function<int(TLookUpSelector&)> hook)
    {
        ExecHook<TLookUpSelector>::hook = std::move(hook);
    }

private:
    void tryAccept();
};

// Fills the drop-down with the table's rows (display field, key as data) and
// shows the row whose key is the id; none when no row has it.
void FillLookupCombo(QComboBox* combo, const ClientDataSet& table, const QString& keyField, const QString& displayField,
    const QVariant& id);

// True on OK with the chosen row's key in id; false on cancel, id unchanged.
bool LookUpSelect(
    const ClientDataSet& table, const QString& caption, const QString& keyField, int& id, const QString& displayField);

} // namespace qrt::client
