/*
 * Keeps one modeless goods finder window for the program and passes each pick to whoever opened it
 * last. ShowWareFinder reuses the open window or creates one, then gives it a new category,
 * business and handler, so a later call replaces the earlier handler. The window deletes itself on
 * closing and stores its position on the way out. FindGoods is a simpler entry for callers that
 * want just an id and a name.
 */
#include "uWareFinder.h"

#include "RegistrySettings.h"
#include "WareFinderSelect.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// A QPointer becomes null by itself when the window is destroyed, so instance() does not return a
// dangling pointer after a close.
QPointer<TWareFinder> g_finder;

QString windowKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("TWareFinder");
}

} // namespace

TWareFinder::TWareFinder(QObject* owner)
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("WareFinder"));
    setWindowTitle(QStringLiteral("Поиск товаров"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // The window has no Qt parent, so the owner's end is tied to it by this connection; closing
    // also deletes it because of WA_DeleteOnClose.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
    fWareFinder = new TfWareFinder(true, this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fWareFinder, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(fWareFinder, &TfWareFinder::picked, this, [this] {
        if (fWareFinder->closeAfterPick())
            close();
    });
    g_finder = this;
}

TWareFinder::~TWareFinder()
{
    // An exception must not leave a destructor, so a failure to save the position is dropped.
    try {
        SaveFormPos(this, windowKey());
    } catch (...) {
    }
}

TWareFinder* TWareFinder::instance()
{
    return g_finder.data();
}

void TWareFinder::InitFinder(
    const QVariant& ctg, const QVariant& business, bool closeAfterPick, TfWareFinder::PickHandler handler)
{
    fWareFinder->InitFinder(ctg, business, closeAfterPick, std::move(handler));
    setWindowTitle(QStringLiteral("Поиск товара"));
}

void TWareFinder::showEvent(QShowEvent* event)
{
    LoadFormPos(this, windowKey());
    QWidget::showEvent(event);
}

void ShowWareFinder(const QVariant& ctg, const QVariant& business, QObject* owner, TfWareFinder::PickHandler handler,
    bool closeAfterPick)
{
    TWareFinder* finder = TWareFinder::instance();
    if (!finder)
        finder = new TWareFinder(owner);
    finder->InitFinder(ctg, business, closeAfterPick, std::move(handler));
    finder->show();
    finder->raise();
    finder->activateWindow();
}

void FindGoods(
    QObject* owner, const QVariant& business, std::function<void(const QVariant& goods, const QString& name)> picked)
{
    auto handler = [picked = std::move(picked)](int goods, int) {
        const TWareFinder* finder = TWareFinder::instance();
        // The handler receives only ids, so the name is read from the finder's current row, which
        // must still be the picked one. Ids of zero or less are ignored.
        if (goods > 0 && finder)
            picked(goods, finder->fWareFinder->cdsFindGoods.asString(u"Name"));
    };
    ShowWareFinder(QVariant(), business, owner, handler, false);
}

} // namespace qrt::client
