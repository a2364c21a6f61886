#pragma once

// The journal's budget items: the action "Выбрать статью бюджета" standing
// for the business's only budget or holding a subitem per budget, and the
// assignment of an item picked on a budget to the financial operations among
// the current and selected rows; the light journal assigns the same way and
// puts a counterparty into a budget group.

#include "ArcBulk.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace qrt::client {

// The financial operations (kind 2) among the rows, each once, in order.
QList<int> FinancialOperIds(const QList<ArcRowState>& rows);

// The item picker on the budget of the business (with "Отцепить"), the
// question, then the item for each financial operation among rows(), busy
// set meanwhile; false when cancelled.
bool AssignBudgetItem(
    QWidget* owner, int budget, const QVariant& business, bool& busy, const std::function<QList<ArcRowState>()>& rows);
// The group picker on the budget of the business, then a new item of the
// counterparty in the chosen group under the group's name; false when
// cancelled.
bool PutContrAgentToBudgetGroup(int budget, int business, const QVariant& counterparty);

class ArcBudgetMenu : public QObject {
    Q_OBJECT

public:
    // rows answers the current row first, then the selected ones; busy is
    // the frame's flag, set while the items are assigned.
    ArcBudgetMenu(QWidget* frame, bool& busy, QAction* action, std::function<QList<ArcRowState>()> rows);

    // Re-reads the business's budgets ("cdsBJ_ByOper") into the action.
    void SetupBudgetMenu(const QVariant& business);
    // Budgets were read and the item picker is in the client.
    bool hasBudgets() const;
    // The action's own run: the only budget.
    void run();
    // The item picker on the budget, the question, then the item for each
    // financial operation; false when cancelled.
    bool Assign(int budget);

private:
    struct Budget {
        int id = 0;
        QString name;
    };

    void readBudgets(const QVariant& business);

    QWidget* m_frame;
    bool& m_busy;
    QAction* m_action;
    std::function<QList<ArcRowState>()> m_rows;
    QList<Budget> m_budgets;
    QMenu* m_menu = nullptr;
    QVariant m_business;
};

} // namespace qrt::client
