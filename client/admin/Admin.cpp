/*
 * Registers the administration windows with the window catalogue in two ways. Named openers let a
 * window be started by its key alone, while the callbacks in catalogue.services take arguments and
 * some hand a result back to the caller. SetupAdmin only stores these functions; no window is
 * shown until one of them is called. It finishes by letting the exchange part add its own entries
 * to the same catalogue.
 */
#include "Admin.h"

#include "OperExchange.h"
#include "WindowCatalogue.h"
#include "uBsnImp.h"
#include "uBusinesses.h"
#include "uCAImport.h"
#include "uGroups.h"
#include "uMSG.h"
#include "uMeasures.h"
#include "uOperImpImpex.h"
#include "uOperRepl.h"
#include "uReplicators.h"
#include "uTableReIndex.h"
#include "uUsers.h"
#include "uWHImport.h"

namespace qrt::client {

void SetupAdmin(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aBusinesses"), [] {
        // The opener has no caller waiting for a choice, so id and name only fill the parameters
        // and are dropped on return.
        QVariant id;
        QString name;
        ShowBusinesses(id, name, false, true, false);
    });
    catalogue.addOpener(QStringLiteral("aUsers"), [] {
        QVariant id;
        QString name;
        ShowUsers(id, name, false, false, true);
    });
    catalogue.addOpener(QStringLiteral("aGroups"), [] {
        QVariant id;
        QString name;
        ShowGroups(id, name, false, false, true);
    });
    catalogue.addOpener(QStringLiteral("aMSGList"), [] { ShowMSGList(); });
    catalogue.addOpener(QStringLiteral("aMes"), [] {
        QVariant id;
        QString name;
        ShowMeasures(QVariant(), id, name, false, true, false);
    });
    catalogue.addOpener(QStringLiteral("aReplicators"), [] {
        QVariant id;
        QString name;
        ShowReplicators(QVariant(), id, name, false, true, false);
    });
    catalogue.addOpener(QStringLiteral("aImpImpex"), [] { ShowOperImpImpex(); });
    catalogue.addOpener(QStringLiteral("aWHImport"), [] { ShowWHImport(); });
    catalogue.addOpener(QStringLiteral("aCAImport"), [] { ShowCAImport(); });
    catalogue.addOpener(QStringLiteral("aBsnImp"), [] { ShowBsnImp(); });
    catalogue.addOpener(QStringLiteral("aTableReIndex"), [] { ShowTableReIndex(); });
    catalogue.services.showOperRepl = ShowOperRepl;
    catalogue.services.showOperBlockIt = ShowOperBlockIT;
    // Callers supply only the measure and the business; the three arguments between them are fixed
    // here.
    catalogue.services.editMeasure = [](QVariant& measureId, int business) {
        return EditMeasureDetails(measureId, false, -1, QString(), business);
    };
    catalogue.services.editBusiness = [](QVariant& business) { return EditBusinessDetails(business, false); };
    // The same window as "aUsers" with other flags; here id and name are the caller's variables
    // and the result is passed back.
    catalogue.services.pickUser = [](QVariant& id, QString& name) { return ShowUsers(id, name, true, true, false); };
    SetupOperExchange(catalogue);
}

} // namespace qrt::client
