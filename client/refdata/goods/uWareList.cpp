/*
 * Opens the goods catalogue as a single window in the main window's MDI area. ShowWareList either
 * brings the existing window forward and moves it to the goods item, or creates one, shows it,
 * restores its state and then initialises the catalogue.
 */
#include "uWareList.h"

#include "WindowHost.h"
#include "frWare.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QPointer<TWareList> g_window;

} // namespace

TWareList::TWareList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WareList"));
    setWindowTitle(QStringLiteral("Товары"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    fWare = new TfWare(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fWare);
    g_window = this;
}

TWareList* TWareList::instance()
{
    return g_window.data();
}

void ShowWareList(const QVariant& goodsId)
{
    if (TWareList* open = TWareList::instance()) {
        // Inside an MDI area the widget's parent is its sub-window, and that frame is what has to
        // be maximized and raised.
        QWidget* shown = open->parentWidget() ? open->parentWidget() : open;
        shown->showMaximized();
        shown->raise();
        open->fWare->LocateGoods(goodsId);
        return;
    }
    auto* window = new TWareList;
    WindowHost::showChild(window);
    window->fWare->loadState();
    window->fWare->InitWare(goodsId, -13, false, false, QVariant());
}

} // namespace qrt::client
