#include "Costing.h"

#include "InvSettings.h"
#include "Rights.h"
#include "WindowCatalogue.h"
#include "uDM.h"
#include "uInvDict.h"
#include "uInvList.h"
#include "uInvMain.h"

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
}

} // namespace qrt::client
