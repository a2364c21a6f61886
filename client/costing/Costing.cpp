/*
 * Hooks the costing windows into the catalogue. SetupCosting only stores callbacks and opens
 * nothing itself, so rights, settings and dates are read at each opening, not at registration.
 */
#include "Costing.h"

#include "Clock.h"
#include "InvSettings.h"
#include "Rights.h"
#include "WindowCatalogue.h"
#include "uDM.h"
#include "uInvDict.h"
#include "uInvList.h"
#include "uInvMain.h"
#include "uInvRep.h"
#include "uInvRepList.h"
#include "uInv_Prft.h"

namespace qrt::client {

void SetupCosting(WindowCatalogue& catalogue)
{
    catalogue.services.showInvMain
        = [](QWidget* owner, int projectId, bool copy, bool batch) { ShowInvMain(owner, projectId, copy, batch); };
    catalogue.addOpener(QStringLiteral("aShowInvList"), [] { ShowInvList(); });
    // The coefficients of the costing business, as the costing reads them;
    // the right first, then the setting.
    catalogue.addOpener(QStringLiteral("aInvDict"), [] {
        DM().CheckRight(Right::OrderCosting);
        EditInvDict(InvSettings::read().costBsn);
    });
    catalogue.addOpener(QStringLiteral("aInvShowInvRepList"), [] {
        // Taken once, so both ends of the range rest on the same day even around midnight: opened
        // on 31 March, the list covers 1 March to 31 March.
        const QDate today = Clock::today();
        ShowInvRepList(-1, today.addDays(-30), today);
    });
    catalogue.addOpener(QStringLiteral("aInvShowInvRep"), [] { ShowInvRep(); });
    catalogue.addOpener(QStringLiteral("aShowInv_Prft"), [] { ShowInvPrft(QVariant()); });
}

} // namespace qrt::client
