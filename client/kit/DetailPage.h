#pragma once

// The base of a card's detail pages: a tool bar "Создать", "Редактировать"
// (also a double click) and "Удалить" over a read-only grid of one detail
// list of the card. Rows are added and changed through the page's editor
// dialog and kept as changes of the list until the card saves them inside
// its server transaction (ApplyDetailList), and forgotten as changes only
// after the transaction committed.

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QAction;

namespace qrt::client {

class ClientDataSet;
class DataGrid;

class TDetailPage : public QWidget {
    Q_OBJECT

public:
    // Field names and the values the editor gives a row.
    using RowValues = QList<std::pair<QString, QVariant>>;
    // Shows the editor dialog on the current row (isNew: on an empty one);
    // the values to write on OK, nothing when cancelled.
    using RowEditor = std::function<std::optional<RowValues>(const ClientDataSet& rows, bool isNew)>;

    // The question that confirms "Удалить" on the current row.
    using DeleteQuestion = std::function<QString(const ClientDataSet& rows)>;

    // deleteQuestion: the text that confirms "Удалить".
    TDetailPage(ClientDataSet* rows, const QString& deleteQuestion, RowEditor editor, QWidget* parent = nullptr);
    TDetailPage(ClientDataSet* rows, DeleteQuestion deleteQuestion, RowEditor editor, QWidget* parent = nullptr);

    // The icon and default answer of the delete question (question icon, Yes by default).
    void setDeleteLook(QMessageBox::Icon icon, bool defaultYes);
    // A Boolean field that marks the one default row of the list: a row
    // written with it true clears it on every other row first.
    void setDefaultField(const QString& field) { m_defaultField = field; }
    // Runs after every row written or deleted (a list stored at once).
    void setAfterChange(std::function<void()> run) { m_afterChange = std::move(run); }
    // What a double click or Enter on a row runs; "Редактировать" by default.
    void setRowActivation(std::function<void()> run) { m_activate = std::move(run); }

    DataGrid* grid() const { return m_grid; }
    QAction* aNew = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;

    void newRow();
    void editRow();
    void deleteRow();

private:
    // Runs the editor on a new or the current row and writes what it gives.
    void editRow(bool isNew);
    void updateActions();
    // Clears the default mark on every row but the one of this number (0: none kept).
    void clearOtherDefaults(int keep);
    void changed();

    ClientDataSet* m_rows;
    DeleteQuestion m_deleteQuestion;
    RowEditor m_editor;
    DataGrid* m_grid = nullptr;
    QMessageBox::Icon m_deleteIcon = QMessageBox::Question;
    bool m_deleteDefaultYes = true;
    QString m_defaultField;
    std::function<void()> m_afterChange;
    std::function<void()> m_activate;
};

// Opens a detail list of a card's record from the provider with the record's
// id as the parameter, and the further parameters given.
void OpenDetailList(ClientDataSet& rows, const QString& provider, const QString& paramName, const QVariant& id,
    const QList<std::pair<QString, QVariant>>& further = {});
// Sends the list's changes with the record's id on new rows, keeping them as
// changes; a refusal raises failText with the server's reason.
void ApplyDetailList(ClientDataSet& rows, const QString& keyField, const QVariant& id, const QString& failText);

} // namespace qrt::client
