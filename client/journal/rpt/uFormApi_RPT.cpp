/*
 * Opens the control-list windows and the profit detail, and registers an opener for each of them
 * in the catalogue by action name. The reports right is demanded before a window is created or the
 * detail is opened. The detail window is reached through a stored callback, so SetBlnDetailWindow
 * has to run before ShowPribilOperList, which otherwise throws.
 */
#include "uFormApi_RPT.h"

#include "JournalBalances.h"
#include "JournalRpt.h"
#include "Rights.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frRptFrame.h"
#include "uDM.h"

namespace qrt::client {

namespace {

std::function<void(const TBlnDetailData&)>& blnDetailWindow()
{
    static std::function<void(const TBlnDetailData&)> open;
    return open;
}

void demandReportsRight()
{
    if (TDM* dm = TDM::instance())
        dm->CheckRight(Right::Reports);
}

} // namespace

TOperList* ShowControlList(ControlList list)
{
    demandReportsRight();
    auto* window = new TOperList(ControlListDefOf(list));
    window->show();
    // Paints the window at once, since the reading below holds up the event loop.
    window->repaint();
    try {
        if (window->fRptFrame1->businessId() > 0)
            window->reload();
        else
            window->ShowEmpty();
    } catch (...) {
        // The caller gets no pointer when reading fails, so the window is destroyed here.
        delete window;
        throw;
    }
    return window;
}

void ShowPribilOperList()
{
    demandReportsRight();
    TBlnDetailData data;
    InitBlnDetailData(data);
    data.isUp = true;
    if (!blnDetailWindow())
        throw UserError(QStringLiteral("Окно расшифровки баланса недоступно"));
    blnDetailWindow()(data);
}

void SetBlnDetailWindow(std::function<void(const TBlnDetailData&)> open)
{
    blnDetailWindow() = std::move(open);
}

void SetupJournalRpt(WindowCatalogue& catalogue)
{
    for (const ControlListDef& def : ControlListDefs())
        catalogue.addOpener(QString::fromLatin1(def.actionName), [list = def.list] { ShowControlList(list); });
    catalogue.addOpener(QStringLiteral("aShowPribilOperList"), [] { ShowPribilOperList(); });
}

} // namespace qrt::client
