#pragma once

// The balance picker "Баланс": the balance of a business at a date reduced by
// the server to one kind of object (1 debtors, 2 creditors, 4 cash
// balances); the user deletes the rows not wanted and every remaining
// counterparty or account goes to the caller with its name and amount.

#include <QDialog>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QTreeView;

namespace qrt::client {

class TKeyParentModel;

class TBalanceSel : public QDialog {
    Q_OBJECT

public:
    using Callback = std::function<void(const QVariant& id, const QString& name, double amount)>;

    TBalanceSel();
    ~TBalanceSel() override;

    // Reads "dsBal_v2" for the business, date and kind.
    void load(int business, const QVariant& date, int kind);
    // The rows still in the tree that name an object of the kind, depth
    // first: their key, name and amount.
    struct Handed {
        QVariant id;
        QString name;
        double amount = 0;
    };
    QList<Handed> handedRows() const;
    // Hands every row of handedRows to the callback under the progress window.
    void handOver(const Callback& callback) const;
    // "Удалить": the current row with everything under it, after the question.
    void deleteRow();

    TKeyParentModel* model() const { return m_model; }
    QTreeView* tree = nullptr;
    QAction* aDelete = nullptr;
    QMenu* pmTree = nullptr;

private:
    void openCard(const QString& report, bool account);
    TKeyParentModel* m_model = nullptr;
    int m_kind = 4;
    QVariant m_date;
};

// Demands right 15, shows the picker; true when the user pressed "OK" (the
// callback has then run for every row with a key).
bool PickBalanceObjects(int business, const QVariant& date, int kind, const TBalanceSel::Callback& callback);

} // namespace qrt::client
