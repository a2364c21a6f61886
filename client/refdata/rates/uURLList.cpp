/*
 * Checks the right first, then brings forward the open window of this name or creates one, whose
 * list is loaded after it is shown.
 */
#include "uURLList.h"

#include "ListWindow.h"
#include "Rights.h"
#include "frURLList.h"
#include "uDM.h"

namespace qrt::client {

void ShowURLList()
{
    DM().CheckRight(Right::Currencies);
    const QString name = QStringLiteral("TURLList");
    if (TListWindow::bringForward(name))
        return;
    auto* frame = new TfURLList;
    auto* window = new TListWindow(name, QStringLiteral("Сайты обновления курсов валют"), frame);
    window->showChild();
    frame->LoadURLList();
}

} // namespace qrt::client
