#pragma once

// The window "Генерация начислений": the accrual lines due in a business
// (one rule or all), the percentage lines completed by the user with an
// amount and a currency. "Создать" creates one operation of kind 102 per
// line and stamps each rule, all in one server transaction (all or none),
// then approves the operations at once.

#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;

namespace qrt::client {

class ClientDataSet;
class DataGrid;

class TAPNOper : public QDialog {
    Q_OBJECT

public:
    explicit TAPNOper(QWidget* owner);
    ~TAPNOper() override;

    // Reads the due lines, then the business's currencies; false when none is due.
    bool LoadData(int ruleId, int business);
    // Checks every row, then creates the operations; a failure rolls all of
    // them back, stands on the row and keeps the window open.
    void createOperations();
    // Drops the current row from this run (asked first).
    void deleteRow();

    ClientDataSet* rows() const { return m_rows; }
    const QList<int>& createdIds() const { return m_created; }

    DataGrid* grid = nullptr;
    QAction* aCreate = nullptr;
    QAction* aDelete = nullptr;
    QAction* aSetup = nullptr;
    QLabel* lbSum = nullptr;

private:
    bool checkRows();
    void stopOnRow(int row, const QString& text);
    void updateActions();
    void setupColumns();
    void approveCreated();

    QPointer<QWidget> m_owner;
    ClientDataSet* m_rows = nullptr;
    QList<int> m_created;
};

// Runs the accruals of a rule (-1: every rule of the business): nothing when
// the business is not above 0, the user lacks right 5000 there or nothing is
// due; otherwise the window, modal.
void RunAccrualGeneration(QWidget* owner, int ruleId, int business);

} // namespace qrt::client
