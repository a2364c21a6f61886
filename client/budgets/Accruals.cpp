/*
 * Connects menu action names to functions that open the accrual, operational day and dictionary
 * windows, and supplies the catalogue's accrual run. Nothing opens during setup; each lambda acts
 * only when the catalogue's user calls it.
 */
#include "Accruals.h"

#include "WindowCatalogue.h"
#include "uAPNList.h"
#include "uAPNOper.h"
#include "uFormalDict.h"
#include "uFuncDict.h"
#include "uOperDay.h"

namespace qrt::client {

void SetupAccruals(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aANP"), [] { ShowAPNList(); });
    catalogue.addOpener(QStringLiteral("aOperDay"), [] { ShowOperDay(); });
    catalogue.addOpener(QStringLiteral("aShowFormalDict"), [] { ShowFormalDict(); });
    catalogue.addOpener(QStringLiteral("aShowFuncDict"), [] { ShowFuncDict(); });
    catalogue.services.runAccrual
        = [](QWidget* owner, int ruleId, int business) { RunAccrualGeneration(owner, ruleId, business); };
}

} // namespace qrt::client
