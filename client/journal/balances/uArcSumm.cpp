/*
 * Puts the totals frame into a window of its own and offers two ways to open it, which compute
 * first and show afterwards. ShowArcSumm and ShowArcSummGrid differ just in the calculation they
 * pass to showComputed, which owns the window until it is on screen. From then on the window
 * deletes itself on closing.
 */
#include "uArcSumm.h"

#include "ActionGuard.h"
#include "frArcSumm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

TArcSumm::TArcSumm()
{
    setObjectName(QStringLiteral("ArcSumm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Суммы операций"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    fArcSumm1 = new TfArcSumm(this);
    layout->addWidget(fArcSumm1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* excel = new QPushButton(QStringLiteral("В Excel"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(excel);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(
        excel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { fArcSumm1->ExportAllToExcel(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    fArcSumm1->loadLayouts(QStringLiteral("TArcSumm"));
}

namespace {

// Computes in a new window and shows it centred; a failure destroys the
// window and drops the error.
template <class Fill> TArcSumm* showComputed(Fill fill)
{
    // The smart pointer owns the window while the totals are computed, so the early return below
    // destroys it before it was ever visible.
    auto window = std::make_unique<TArcSumm>();
    try {
        fill(*window->fArcSumm1);
    } catch (const std::exception&) {
        return nullptr;
    }
    window->fArcSumm1->tabs->setCurrentIndex(0);
    // A 640 by 520 window on a 1920 by 1040 work area gets its corner at 640, 260.
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->show();
    // Ownership passes to the window itself here; the returned pointer is dead once the user
    // closes it.
    return window.release();
}

} // namespace

TArcSumm* ShowArcSumm(ClientDataSet& dataSet, int flags)
{
    return showComputed([&](TfArcSumm& f) { f.CalcTotals(dataSet, flags); });
}

TArcSumm* ShowArcSummGrid(DataGrid& grid)
{
    return showComputed([&](TfArcSumm& f) { f.CalcColumnSums(grid); });
}

} // namespace qrt::client
