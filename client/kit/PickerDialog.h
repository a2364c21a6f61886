#pragma once

// The base of the pickers: a modal dialog with a chooser (a grid, a list
// frame, a tree or a drop-down) above the buttons OK and "Отмена", and
// "Очистить" where the picker has it. OK is enabled while the current row
// can be chosen; a double click or Enter on a grid's row chooses it. A picker
// runs through ExecModal, so a test answers it with ExecHook<Picker>::hook.

#include "DataSetModel.h"
#include "ExecModal.h"

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

namespace qrt::client {

class ClientDataSet;
class DataGrid;

class TPickerDialog : public QDialog {
    Q_OBJECT

public:
    enum { Cleared = 2 }; // result of "Очистить" (or "Отцепить")

    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // nullptr while the picker has no such button.
    QPushButton* clearButton() const { return m_clear; }

    // Ends the picker with OK when OK is enabled and the choice is accepted.
    void choose();

protected:
    TPickerDialog(const QString& caption, QWidget* owner);

    // Where prompts and the chooser go, above the buttons.
    QVBoxLayout* body() const { return m_body; }
    // The chooser takes the free height.
    void setChooser(QWidget* chooser);
    // A read-only grid of one selected row over the data set as the chooser:
    // OK follows whether the data set has rows, an activated row chooses.
    DataGrid* addGrid(ClientDataSet* dataSet, const QList<GridColumn>& columns);
    // The button that ends the picker with Cleared.
    QPushButton* addClearButton(const QString& caption = QStringLiteral("Очистить"));
    // A further button beside OK and "Отмена"; the picker connects it.
    QPushButton* addButton(const QString& caption);
    // Enables OK: whether the current row or node can be chosen.
    void setChoosable(bool on);
    // Asked when OK is pressed; a picker may refuse the choice (and tell the user why).
    virtual bool acceptChoice() { return true; }
    // Opens the data set and stands on the record with this key (none when null).
    static void openOn(ClientDataSet& dataSet, const QString& keyField, const QVariant& id);

private:
    QVBoxLayout* m_body = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace qrt::client
