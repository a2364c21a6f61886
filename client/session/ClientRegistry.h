#pragma once

// What the subsystems register at start-up: the openers of the main window's
// actions and the services one subsystem offers to the core and to the
// others. Each subsystem folder has one set-up function that fills it;
// main.cpp calls them in order before the main window is created.

#include "CatalogueList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace qrt::client {

struct TParamBlnc;

// Services that a later subsystem provides; empty until it registers them.
struct ClientHooks {
    // The accrual generation window (automatic operations).
    std::function<void(QWidget* owner, int ruleId, int business)> runAccrual;
    // The operations archive: its business (-1 when closed), its window, and
    // the refresh of one operation after another window changed it.
    std::function<int()> arcBsnId;
    std::function<QWidget*()> arcHandle;
    std::function<void(int operId)> refreshArcOper;
    // The currency card: true after a save, with the saved id in currencyId.
    std::function<bool(QVariant& currencyId, const QVariant& business)> editCurrency;
    // The business card (-1: a new business): true after a save, with the saved id.
    std::function<bool(QVariant& business)> editBusiness;
    // A report of the balances subsystem by its opener's name ("ShowMovWH",
    // "ShowAccCard_v2" ...) with its filter and mode.
    std::function<void(const QString& report, const TParamBlnc& filter, int mode)> showReport;
    // The revaluation wizard, the reservation details and the warehouse
    // movement report the goods list opens; its actions wait for them.
    std::function<void(QWidget* owner, const QVariant& warehouse, const QVariant& goods)> showReValWizard;
    std::function<void(const QVariant& goods, const QVariant& warehouse)> showRepRez;
    std::function<void(const TParamBlnc& params, int mode)> showMovWH;
};

struct ActionOpener {
    QString actionName;
    std::function<void()> open;
};

class ClientRegistry {
public:
    static ClientRegistry& instance();

    // The window an action of the main window opens; wired when the main
    // window is created (enabled, run inside the action guard).
    void addOpener(const QString& actionName, std::function<void()> open);
    const QList<ActionOpener>& openers() const { return m_openers; }

    ClientHooks hooks;

    // The list the catalogue shows for an object kind (2 accounts, 3
    // warehouses, 4 production units, 5 counterparties, 8 goods, 9
    // representatives); an empty factory when none is registered.
    void addCatalogueList(int kind, CatalogueListFactory factory);
    CatalogueListFactory catalogueList(int kind) const { return m_catalogueLists.value(kind); }

    // Forgets everything (tests).
    void clear();

private:
    QList<ActionOpener> m_openers;
    QHash<int, CatalogueListFactory> m_catalogueLists;
};

inline ClientHooks& Hooks()
{
    return ClientRegistry::instance().hooks;
}

} // namespace qrt::client
