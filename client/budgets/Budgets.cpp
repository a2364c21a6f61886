/*
 * Fills the window catalogue with the openers of two budget lists and with services for budget
 * rows, item selection, the current year's budget and calculation details. Other windows can then
 * reach these through the catalogue without including the budget headers.
 */
#include "Budgets.h"

#include "WindowCatalogue.h"
#include "frBJByOper.h"
#include "frBJList.h"
#include "frBJList_v2.h"
#include "uBJTreeSel.h"
#include "uBJdet.h"

namespace qrt::client {

void SetupBudgets(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowBJList"), [] { ShowBJList(); });
    catalogue.addOpener(QStringLiteral("aShowBJList_v2"), [] { ShowBJList_v2(); });
    catalogue.services.makeBudgetLinks = [](QWidget* parent) -> TBudgetLinksFrame* { return new TfBJByOper(parent); };
    // The position and name are passed on by reference, so the selector can hand its choice back
    // through them.
    catalogue.services.selectBudgetItem
        = [](QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach,
              int mode) { return SelectBJTreeItem(position, name, budget, side, business, offerDetach, mode); };
    catalogue.services.currentYearBudget = [] { return CurrentYearBudget(); };
    catalogue.services.showInvCalcDetail = [](const QString& caption, const QString& orderNumber, int business,
                                               int mode) { ShowInvCalcDetail(caption, orderNumber, business, mode); };
}

} // namespace qrt::client
