#include "Budgets.h"

#include "WindowCatalogue.h"
#include "frBJByOper.h"
#include "frBJList.h"
#include "frBJList_v2.h"
#include "uBJTreeSel.h"

namespace qrt::client {

void SetupBudgets(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowBJList"), [] { ShowBJList(); });
    catalogue.addOpener(QStringLiteral("aShowBJList_v2"), [] { ShowBJList_v2(); });
    catalogue.services.makeBudgetLinks = [](QWidget* parent) -> TBudgetLinksFrame* { return new TfBJByOper(parent); };
    catalogue.services.selectBudgetItem
        = [](QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach,
              int mode) { return SelectBJTreeItem(position, name, budget, side, business, offerDetach, mode); };
    catalogue.services.currentYearBudget = [] { return CurrentYearBudget(); };
}

} // namespace qrt::client
