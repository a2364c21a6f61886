/*
 * Brings the window forward if it is already open under its name; otherwise builds the navigator,
 * shows it in a new window and only then initialises it.
 */
#include "uCANavigatorForm.h"

#include "ListWindow.h"
#include "frCaNavigator.h"

namespace qrt::client {

void ShowCANavigator()
{
    const QString name = QStringLiteral("TCANavigatorForm");
    if (TListWindow::bringForward(name))
        return;
    auto* navigator = new TfCaNavigator;
    navigator->loadState(name);
    (new TListWindow(name, QStringLiteral("Контрагенты"), navigator))->showChild();
    navigator->InitNavigator(QVariant(), -13, QVariant(), QVariant(), false, true, -1, true);
}

} // namespace qrt::client
