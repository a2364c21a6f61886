/*
 * Opens the list windows for accounts, warehouses and production units, one window per name. If
 * the window is already open it is only brought forward: the frame is not reloaded and the
 * business passed is not used.
 */
#include "uObjListWindows.h"

#include "ListWindow.h"
#include "uAccsFrame.h"
#include "uManufactFrame.h"
#include "uWareHouseFrame.h"

namespace qrt::client {

namespace {

// Brings the open window forward, else makes the frame in a new one and loads it.
template <class Frame, class Init> void showList(const QString& name, const QString& caption, Init init)
{
    if (TListWindow::bringForward(name))
        return;
    auto* frame = new Frame;
    (new TListWindow(name, caption, frame))->showChild();
    // Loading comes after the window is shown. The callers' lambdas capture business by reference,
    // which holds because init runs before showList returns.
    init(frame);
}

} // namespace

void ShowAccounts(const QVariant& business)
{
    showList<TAccsFrame>(QStringLiteral("TAccsForm"), QStringLiteral("Счета"),
        [&](TAccsFrame* f) { f->InitAccs(QVariant(), business, false, true); });
}

void ShowWareHouses(const QVariant& business)
{
    showList<TWareHouseFrame>(QStringLiteral("TWareHousesForm"), QStringLiteral("Склады"),
        [&](TWareHouseFrame* f) { f->InitWareHouses(QVariant(), business, false, true); });
}

void ShowManufacts(const QVariant& business)
{
    showList<TManufactFrame>(QStringLiteral("TManufactsForm"), QStringLiteral("Производство"),
        [&](TManufactFrame* f) { f->InitManufacts(QVariant(), business, false, true); });
}

} // namespace qrt::client
