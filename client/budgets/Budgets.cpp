#include "Budgets.h"

#include "WindowCatalogue.h"
#include "frBJByOper.h"
#include "frBJList.h"
#include "uBJTreeSel.h"

namespace qrt::client {

void SetupBudgets(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowBJList"), [] { ShowBJList(); });
    catalogue.services.makeBudgetLinks = [](QWidget* parent) -> TBudgetLinksFrame* { return new TfBJByOper(parent); };
    catalogue.services.selectBudgetItem
        = [](QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach,
              int mode) { return SelectBJTreeItem(position, name, budget, side, business, offerDetach, mode); };
}

} // namespace qrt::client
