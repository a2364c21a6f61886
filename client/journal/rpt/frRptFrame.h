#pragma once

// The control lists' frame (TfRptFrame): the business, the period, the list
// of the users who created the listed operations with how many each, and the
// operations journal in its read-only report look over the frame's own data
// set ("dsArcOld") or a list's own one, narrowed to the chosen user.

#include "ClientDataSet.h"

#include <QString>
#include <QWidget>

class QDateEdit;
class QPushButton;
class QSplitter;

namespace qrt::client {

class DataGrid;
class TfArc;
class TfBsnSelector;

class TfRptFrame : public QWidget {
    Q_OBJECT

public:
    // ownerClass: the class name of the window, naming the key under which
    // the height of the user list is kept (none kept when empty).
    TfRptFrame(QWidget* parent, const QString& ownerClass);
    ~TfRptFrame() override;

    // Rebuilds the user list from every row of the data set (the journal's
    // current one when none), whatever its filter hides: one row per distinct
    // key value in the order met ("не задано" when the name is empty), then
    // "Все операции" with the row count; stands on the first row, which
    // narrows the journal to it. An inactive data set gives "Все операции" 0.
    void FillUserList(ClientDataSet* dataSet, const QString& keyField, const QString& nameField);
    // Stands the user list on "Все операции": the journal shows all its rows.
    void ShowAllUsers();
    // The business check of "Перечитать": false, with the warning shown and
    // the business selector focused, when no business (id not above 0) is chosen.
    bool SpeedButton1Click();
    // The business selector's id, -1 when none.
    int businessId() const;
    // The field the user list was last built by; empty before the first build.
    QString keyField() const { return m_keyField; }
    // Re-reads the journal's data set, keeping the current operation.
    void refreshJournal();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    DataGrid* RxDBGrid1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TfArc* fArc1 = nullptr;

    // The user list (id_User, FIO, Cnt) and the frame's journal data set.
    ClientDataSet cdsUser;
    ClientDataSet cdsArcOld;

private:
    void countUserRow(const RecordRef& row, const QString& keyField, const QString& nameField);
    // Narrows the journal to the user list's current row.
    void userRowChanged();
    QString heightKey() const;

    QString m_ownerClass;
    QString m_keyField;
    bool m_narrowing = true;
};

} // namespace qrt::client
