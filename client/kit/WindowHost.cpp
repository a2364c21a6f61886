/*
 * Holds the shell's two widgets in QPointers, so a destroyed one reads as nullptr and showChild
 * falls back to a free-standing window.
 */
#include "WindowHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace qrt::client {

namespace {

QPointer<QWidget> g_mainWindow;
QPointer<QMdiArea> g_mdiArea;

} // namespace

void WindowHost::install(QWidget* mainWindow, QMdiArea* mdiArea)
{
    g_mainWindow = mainWindow;
    g_mdiArea = mdiArea;
}

QWidget* WindowHost::mainWindow()
{
    return g_mainWindow.data();
}

QMdiArea* WindowHost::mdiArea()
{
    return g_mdiArea.data();
}

void WindowHost::showChild(QWidget* window)
{
    if (QMdiArea* mdi = mdiArea()) {
        QMdiSubWindow* sub = mdi->addSubWindow(window);
        // Closing an MDI child normally just hides it; with this flag the subwindow is deleted,
        // and the window inside goes with it.
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        sub->showMaximized();
        return;
    }
    window->showMaximized();
}

} // namespace qrt::client
