/*
 * Hosts a content widget in a window that is found again by its object name. Opening goes through
 * checkRightAndBringForward first, and a new window is made and shown only when that returns
 * false. No registry is kept: each look-up walks the windows that exist at that moment.
 */
#include "ListWindow.h"

#include "ListFrame.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QList<TListWindow*> openWindows()
{
    QList<TListWindow*> out;
    if (QMdiArea* mdi = WindowHost::mdiArea()) {
        for (QMdiSubWindow* sub : mdi->subWindowList())
            if (auto* w = qobject_cast<TListWindow*>(sub->widget()))
                out << w;
    }
    // Windows inside the MDI area aren't top-level, so this pass adds only those shown on their
    // own and lists none twice.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TListWindow*>(top))
            out << w;
    return out;
}

} // namespace

TListWindow::TListWindow(const QString& name, const QString& caption, QWidget* content)
    : m_content(content)
{
    setObjectName(name);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Any other content has no list state to load and is hosted as it is.
    if (TListFrame* list = frame())
        list->loadState(name);
}

TListFrame* TListWindow::frame() const
{
    return qobject_cast<TListFrame*>(m_content);
}

TListWindow* TListWindow::bringForward(const QString& name)
{
    for (TListWindow* w : openWindows()) {
        if (w->objectName() != name)
            continue;
        // Inside the MDI area the parent is the subwindow frame, and that is what must be
        // maximised and raised.
        QWidget* shown = w->parentWidget() ? w->parentWidget() : w;
        shown->showMaximized();
        shown->raise();
        shown->activateWindow();
        return w;
    }
    return nullptr;
}

TListWindow* TListWindow::find(const QString& name)
{
    TListWindow* found = nullptr;
    for (TListWindow* w : openWindows())
        if (w->objectName() == name)
            found = w;
    return found;
}

bool TListWindow::checkRightAndBringForward(const QString& name, int right)
{
    if (right != 0)
        DM().CheckRight(right);
    return bringForward(name) != nullptr;
}

void TListWindow::showChild()
{
    WindowHost::showChild(this);
}

} // namespace qrt::client
