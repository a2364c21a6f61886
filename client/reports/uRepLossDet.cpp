/*
 * Shows the operations behind one cell of a cost report in a light journal bound to the window's
 * own data set. ShowRepLossDet shows the window first and then calls LoadDetail, which keeps the
 * record, sends its fields as parameters and opens the data set. The journal's refresh action
 * passes the kept record to LoadDetail again, so a reread repeats the same request.
 */
#include "uRepLossDet.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "JournalBalances.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

TRepLossDet::TRepLossDet()
    : TReportWindow(QStringLiteral("TRepLossDet"), QString(), QStringLiteral("RepLossDet"))
{
    setObjectName(QStringLiteral("RepLossDet"));
    dtFrom->hide();
    dtTo->hide();
    cdsDet.setSource(ServerProviders());
    cdsDet.setProviderName(QStringLiteral("dsRPT_NewRepTree"));
    fArcLite1 = NewArcLite(this);
    fArcLite1->setObjectName(QStringLiteral("fArcLite1"));
    fArcLite1->setDataSet(&cdsDet);
    fArcLite1->toolBar2()->setVisible(true);
    fArcLite1->refreshAction()->setVisible(true);
    connect(fArcLite1->refreshAction(), &QAction::triggered, this,
        [this] { ActionGuard::run([this] { LoadDetail(m_data); }); });
    mainLayout()->addWidget(fArcLite1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
}

void TRepLossDet::LoadDetail(const TLossDetailData& data)
{
    fArcLite1->LoadExtDataColumns(data.id_business);
    m_data = data;
    WaitCursor wait;
    fArcLite1->grid()->setUpdatesEnabled(false);
    // Repainting comes back on when open() throws as well; without the guard the grid would stay
    // frozen.
    const auto restore = qScopeGuard([this] { fArcLite1->grid()->setUpdatesEnabled(true); });
    cdsDet.close();
    cdsDet.setParam(u"@Id_business", data.id_business);
    cdsDet.setParam(u"@RepNum", data.RepNum);
    cdsDet.setParam(u"@Year", data.Year);
    cdsDet.setParam(u"@Str3", data.Str3);
    // An item name that is present but empty is sent as Null; a filled name passes unchanged.
    const bool emptyItem = !isNullish(data.Str4) && data.Str4.toString().isEmpty();
    cdsDet.setParam(u"@Str4", emptyItem ? QVariant() : data.Str4);
    cdsDet.setParam(u"@M", data.M);
    cdsDet.open();
}

void ShowRepLossDet(const QString& title, TLossDetailData data)
{
    if (data.RepNum == kRepNotInReports) {
        data.Str3 = QVariant();
        data.Str4 = QVariant();
        data.M = 0;
    }
    auto* w = new TRepLossDet;
    try {
        w->setWindowTitle(title);
        // The window is painted before the read, which runs in this same call and would delay its
        // first appearance.
        w->show();
        w->repaint();
        w->LoadDetail(data);
    } catch (const std::exception& e) {
        delete w;
        throw UserError(QString::fromUtf8(e.what()));
    }
}

} // namespace qrt::client
