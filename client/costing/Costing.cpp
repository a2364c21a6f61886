#include "Costing.h"

#include "WindowCatalogue.h"
#include "uInvMain.h"

namespace qrt::client {

void SetupCosting(WindowCatalogue& catalogue)
{
    catalogue.services.showInvMain
        = [](QWidget* owner, int projectId, bool copy, bool batch) { ShowInvMain(owner, projectId, copy, batch); };
}

} // namespace qrt::client
