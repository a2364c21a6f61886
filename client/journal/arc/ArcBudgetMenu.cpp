/*
 * Ties one action to the budgets of a business and writes a picked budget item to financial
 * operations on the server. SetupBudgetMenu comes first: it reads the budgets and decides whether
 * the action runs directly or opens a menu. Both ways go through Assign to AssignBudgetItem, which
 * picks, asks, then calls the server once per operation. PutContrAgentToBudgetGroup stands apart
 * from the menu and shares only the picker service.
 */
#include "ArcBudgetMenu.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

namespace qrt::client {

namespace {

constexpr int kFinancialKind = 2;
constexpr int kItemMode = 10;
constexpr int kGroupMode = 0;

} // namespace

QList<int> FinancialOperIds(const QList<ArcRowState>& rows)
{
    QList<int> ids;
    // The current row may also be among the selected ones, hence the check for repeats: ids 5, 7,
    // 5 with 7 of another kind give just 5.
    for (const ArcRowState& r : rows)
        if (r.kind == kFinancialKind && !ids.contains(r.id))
            ids << r.id;
    return ids;
}

ArcBudgetMenu::ArcBudgetMenu(QWidget* frame, bool& busy, QAction* action, std::function<QList<ArcRowState>()> rows)
    : QObject(frame)
    , m_frame(frame)
    , m_busy(busy)
    , m_action(action)
    , m_rows(std::move(rows))
{
}

void ArcBudgetMenu::readBudgets(const QVariant& business)
{
    // Cleared before the early return, so a Null business or an absent picker leaves no budgets of
    // the previous business.
    m_budgets.clear();
    if (isNullish(business) || !Catalogue().services.selectBudgetItem)
        return;
    ClientDataSet* ds = DM().cdsBJ_ByOper;
    ds->close();
    ds->setParam(u"@id_Oper", -1);
    ds->setParam(u"@id_business", business);
    ds->setParam(u"@id_Oper_OLD", -1);
    ds->open();
    // The data set belongs to the data module, so it is closed again even when reading a row
    // throws.
    const auto close = qScopeGuard([ds] { ds->close(); });
    for (ds->first(); !ds->eof(); ds->next())
        m_budgets.append({int(ds->asInteger(u"id_BJ_Obj")), ds->asString(u"BJ_Name")});
}

void ArcBudgetMenu::SetupBudgetMenu(const QVariant& business)
{
    m_business = business;
    // The action does not own its menu: it is detached first, then the menu is deleted together
    // with its items.
    m_action->setMenu(static_cast<QMenu*>(nullptr));
    delete m_menu;
    // The return below may leave no new menu; a stale pointer would be deleted again at the next
    // set-up.
    m_menu = nullptr;
    readBudgets(business);
    if (m_budgets.size() < 2)
        return;
    m_menu = new QMenu(m_frame);
    for (const Budget& b : std::as_const(m_budgets)) {
        QAction* item = m_menu->addAction(b.name);
        // The id is captured by value because m_budgets is refilled at each set-up.
        connect(item, &QAction::triggered, this, [this, id = b.id] { ActionGuard::run([&] { Assign(id); }); });
    }
    m_action->setMenu(m_menu);
}

bool ArcBudgetMenu::hasBudgets() const
{
    return !m_budgets.isEmpty() && bool(Catalogue().services.selectBudgetItem);
}

void ArcBudgetMenu::run()
{
    // With several budgets the menu makes the choice, so a direct run does nothing; with none
    // there is nothing to assign.
    if (m_budgets.size() == 1)
        Assign(m_budgets.first().id);
}

bool ArcBudgetMenu::Assign(int budget)
{
    return AssignBudgetItem(m_frame, budget, m_business, m_busy, m_rows);
}

bool AssignBudgetItem(
    QWidget* owner, int budget, const QVariant& business, bool& busy, const std::function<QList<ArcRowState>()>& rows)
{
    QVariant item = -1;
    QString name;
    // The picker service must be registered by now; hasBudgets answers that for the menu.
    if (!Catalogue().services.selectBudgetItem(item, name, budget, QVariant(), business.toInt(), true, kItemMode))
        return false;
    if (!DialogService::confirm(QStringLiteral("Подтвердите действие"),
            QStringLiteral("Назначить финансовым операциям статью \"%1\"?").arg(name), false))
        return false;
    // An item that comes back Null is sent as -1.
    const int itemId = isNullish(item) ? -1 : item.toInt();
    busy = true;
    // Set up after both dialogs, so cancelling never touches busy; the guard clears it and the
    // progress on a server error too.
    const auto done = qScopeGuard([&busy] {
        busy = false;
        HideProgress();
    });
    ShowProgress(owner, 0, 0, QStringLiteral("Составление списка операций"));
    // The rows are asked for only after the confirmation. With no financial operation among them
    // no call is made and the result is still true.
    const QList<int> ids = FinancialOperIds(rows());
    for (int i = 0; i < ids.size(); ++i) {
        ShowProgress(owner, i, int(ids.size()), QStringLiteral("Идет обработка операций"));
        // The budget itself, not -1: detaching an item needs to know its budget.
        CallServer(QStringLiteral("BJ_OperRelEDIT"), {budget, itemId, ids.at(i)});
    }
    return true;
}

namespace {

// Whether the section of the budget already holds an item of the counterparty.
bool sectionHolds(int budget, const QVariant& section, const QVariant& counterparty)
{
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBJTree"));
    rows.setParam(u"@id_BJ_Obj", budget);
    rows.setParam(u"@isDeb", QVariant());
    rows.setParam(u"@Mode", 1);
    rows.setParam(u"@id_Oper", QVariant());
    rows.setParam(u"@DateRep", QVariant());
    rows.open();
    for (int r = 0; r < rows.recordCount(); ++r) {
        const RecordRef row = rows.recordAt(r);
        const QVariant ca = row.value(u"id_ContrAgent");
        // Both must match: for counterparty 7 and section 40, a row of 7 under PID 41 does not
        // count. Null is ruled out first because toInt would turn it into 0.
        if (!isNullish(ca) && ca.toInt() == counterparty.toInt() && row.value(u"PID").toInt() == section.toInt())
            return true;
    }
    return false;
}

} // namespace

bool PutContrAgentToBudgetGroup(int budget, int business, const QVariant& counterparty)
{
    QVariant group = -1;
    QString name;
    // The order matters: without a counterparty the picker never opens, and the group is tested
    // only after the picker has filled it.
    if (isNullish(counterparty)
        || !Catalogue().services.selectBudgetItem(group, name, budget, QVariant(), business, false, kGroupMode)
        || isNullish(group))
        return false;
    // A second item of the same counterparty in the group would count its payments twice.
    if (sectionHolds(budget, group, counterparty)) {
        DialogService::information(QString(), QStringLiteral("Контрагент уже есть в группе \"%1\"").arg(name));
        return false;
    }
    CallServer(QStringLiteral("BJ_ItemEdit"),
        {-1, group, name, counterparty, QVariant(), QVariant(), QVariant(), false, QVariant(), false, false});
    return true;
}

} // namespace qrt::client
