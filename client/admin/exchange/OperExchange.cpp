/*
 * Registers the openers and services of the operation archive, export and import windows in the
 * catalogue.
 */
#include "OperExchange.h"

#include "WindowCatalogue.h"
#include "uArcOper.h"
#include "uOperExp.h"
#include "uOperImp.h"

namespace qrt::client {

void SetupOperExchange(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowArc_Oper"), [] { ShowArcOper(); });
    catalogue.addOpener(QStringLiteral("aImpOper"), [] { ShowOperImp(); });
    // Both import keys open the same window.
    catalogue.addOpener(QStringLiteral("aExpImpOper"), [] { ShowOperImp(); });
    catalogue.services.showOperExp = [](ClientDataSet& rows, const QList<int>& taken, OperOpener openOper) {
        // openOper arrived by value, so it can be moved on.
        ShowOperExp(rows, taken, std::move(openOper));
    };
    catalogue.services.showOperImp = [] { ShowOperImp(); };
}

} // namespace qrt::client
