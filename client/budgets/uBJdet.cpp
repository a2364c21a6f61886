#include "uBJdet.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "JournalBalances.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kDetailKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TBJdet");
const QString kBJDetailSumFormat = QStringLiteral("### ### ##0.00");

} // namespace

TBJdet::TBJdet()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("TBJdet"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 500);
    fArcLite = NewArcLite(this);
    fArcLite->refreshAction()->setVisible(true);
    cdsBJDet = new ClientDataSet(this);
    cdsBJDet->setSource(ServerProviders());
    cdsBJDet->setProviderName(QStringLiteral("dsBJDet"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fArcLite, 1);
    layout->addLayout(bottom);
    LoadFormPos(this, kDetailKey);
}

TBJdet::~TBJdet()
{
    fArcLite->grid()->setFooterVisible(false);
    SaveFormPos(this, kDetailKey);
}

void TBJdet::loadPeriodRow(int business, int budget, const QVariant& account, const QVariant& counterparty,
    const QVariant& item, const QVariant& oper, const QVariant& dateRep)
{
    WaitCursor wait;
    fArcLite->setDataSet(cdsBJDet);
    DataGrid* grid = fArcLite->grid();
    // The two columns on WorkSum show the payments and the offsets, each with its sum.
    QList<GridColumn> columns = grid->model()->columns();
    int bound = 0;
    for (GridColumn& c : columns) {
        if (c.field.compare(QStringLiteral("WorkSum"), Qt::CaseInsensitive) != 0 || bound >= 2)
            continue;
        const bool pay = bound++ == 0;
        c.field = pay ? QStringLiteral("S_Pay") : QStringLiteral("S_Off");
        c.title = pay ? QStringLiteral("Оплата") : QStringLiteral("Зачет");
        c.visible = true;
        c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, kBJDetailSumFormat)};
    }
    grid->setColumns(columns);
    grid->setFooterVisible(true);
    fArcLite->LoadExtDataColumns(business);
    cdsBJDet->close();
    cdsBJDet->setParam(u"@id_BJ_Obj", budget);
    cdsBJDet->setParam(u"@id_Acc", account);
    cdsBJDet->setParam(u"@id_ContrAgent", counterparty);
    cdsBJDet->setParam(u"@id_BJ_Item", item);
    cdsBJDet->setParam(u"@id_Oper", oper);
    cdsBJDet->setParam(u"@DateRep", dateRep);
    cdsBJDet->open();
}

void ShowBJDetail(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep)
{
    auto* w = new TBJdet;
    w->setWindowTitle(caption);
    w->show();
    try {
        w->loadPeriodRow(business, budget, account, counterparty, item, oper, dateRep);
    } catch (const std::exception& e) {
        const QString text = ActionGuard::errorText(e);
        delete w;
        throw UserError(text);
    }
}

} // namespace qrt::client
