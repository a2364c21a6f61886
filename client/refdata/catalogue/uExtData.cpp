/*
 * After a rights check, opens the single additional parameters window or brings it forward.
 */
#include "uExtData.h"

#include "Rights.h"
#include "frExtData.h"

#include "ListWindow.h"
#include "uDM.h"

namespace qrt::client {

void ShowExtData()
{
    DM().CheckRight(Right::RefData);
    const QString name = QStringLiteral("TExtData");
    if (TListWindow::bringForward(name))
        return;
    auto* frame = new TfExtData;
    auto* window = new TListWindow(name, QStringLiteral("Дополнительные параметры"), frame);
    // Must precede LoadParams, which takes the business selected here; without a positive one it
    // gets Null.
    frame->chooseRememberedBusiness();
    window->showChild();
    frame->LoadParams(frame->selectedBusiness() > 0 ? QVariant(frame->selectedBusiness()) : QVariant());
}

} // namespace qrt::client
