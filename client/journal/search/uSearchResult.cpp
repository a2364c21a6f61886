/*
 * Runs one saved filter and shows its rows in a journal frame inside a separate top-level window.
 * ShowSearchResult creates and paints the window, then calls ExecFilter under ActionGuard.
 * ExecFilter reads the filter's name, its stored head row and its condition list, composes a
 * request from them and opens cdsData, which the frame displays. The window deletes itself on
 * close, so callers must not keep the pointer beyond that.
 */
#include "uSearchResult.h"

#include "ActionGuard.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SearchCompose.h"
#include "SharedHelpers.h"
#include "frArc.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kPosKey = QString::fromLatin1(kRegRoot) + QStringLiteral("SearchResult");

} // namespace

TSearchResult::TSearchResult()
    : QWidget(nullptr, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("SearchResult"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Результат поиска"));
    auto* layout = new QVBoxLayout(this);
    fArc1 = new TfArc(this, QStringLiteral("TSearchResult"));
    fArc1->FCanRefresh = false;
    if (QAction* refresh = fArc1->action(QStringLiteral("aRefreshe")))
        refresh->setVisible(false);
    fArc1->pnDate->setVisible(false);
    fArc1->setDataSet(&cdsData);
    layout->addWidget(fArc1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    resize(900, 600);
    LoadFormPos(this, kPosKey);
}

TSearchResult::~TSearchResult()
{
    SaveFormPos(this, kPosKey);
}

void TSearchResult::ExecFilter(RpcConnection& connection, int filterId, const QVariant& userId)
{
    DisableControlTree(this);
    WaitCursor wait;
    // A local destructor re-enables the controls, so they come back also when one of the server
    // calls below throws.
    struct Enable {
        QWidget* w;
        ~Enable() { EnableControlTree(w); }
    } enable{this};
    // The source is kept between runs on the same connection and rebuilt only when another
    // connection object is passed.
    if (!m_source || &m_source->connection() != &connection)
        m_source = std::make_unique<RpcProviderSource>(connection);
    setWindowTitle(connection.call(QStringLiteral("GetFilterName"), {filterId}).result.toString());
    OpenFilterRows(cdsSQLStr, *m_source, QStringLiteral("dsSQLStr"), filterId);
    // A filter without a head row gives a null business, which goes to both the frame and the
    // search.
    const QVariant business = cdsSQLStr.isEmpty() ? nullValue() : cdsSQLStr.recordAt(0).value(u"id_business");
    fArc1->SetBusiness(business);
    OpenFilterRows(cdsCondList2, *m_source, QStringLiteral("dsCondList"), filterId);
    const filter::SearchRequest request = ComposeSavedSearch(cdsSQLStr, cdsCondList2);
    cdsCondList2.close();
    OpenSearch(cdsData, *m_source, SearchRun::List, request, business, userId);
}

TSearchResult* ShowSearchResult(RpcConnection& connection, int filterId, const QVariant& userId)
{
    auto* window = new TSearchResult;
    window->show();
    // The repaint draws the window at once; the calls that follow block the event loop and would
    // otherwise leave it blank.
    window->repaint();
    const bool ok = ActionGuard::run([&] { window->ExecFilter(connection, filterId, userId); });
    if (!ok) {
        // Closing also schedules deletion through WA_DeleteOnClose, hence the null result in place
        // of the pointer.
        window->close();
        return nullptr;
    }
    return window;
}

} // namespace qrt::client
