#include "ListWindow.h"

#include "ListFrame.h"
#include "uMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QList<TListWindow*> openWindows()
{
    QList<TListWindow*> out;
    if (TMainForm* main = TMainForm::instance()) {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<TListWindow*>(sub->widget()))
                out << w;
    }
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
        QWidget* shown = w->parentWidget() ? w->parentWidget() : w;
        shown->showMaximized();
        shown->raise();
        shown->activateWindow();
        return w;
    }
    return nullptr;
}

void TListWindow::showChild()
{
    if (TMainForm* main = TMainForm::instance()) {
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        sub->showMaximized();
        return;
    }
    showMaximized();
}

} // namespace qrt::client
