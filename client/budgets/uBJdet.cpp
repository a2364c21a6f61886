/*
 * Shows the operations behind a budget row or a production order in a separate, non-modal window.
 * The three Show functions pass their arguments to ShowDetail, which creates the window and runs
 * one of the load methods on it. Each load method first points the shared grid at its own data set
 * through bindSums, then fills the parameters and opens the set. The window owns its data sets and
 * frees itself when closed.
 */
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
#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <functional>

namespace qrt::client {

namespace {

const QString kDetailKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TBJdet");
const QString kBJDetailSumFormat = QStringLiteral("### ### ##0.00");

} // namespace

TBJdet::TBJdet()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("TBJdet"));
    // ShowDetail creates the window with new and keeps no pointer to it, so closing has to free
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 500);
    fArcLite = NewArcLite(this);
    fArcLite->refreshAction()->setVisible(true);
    cdsBJDet = new ClientDataSet(this);
    cdsBJDet->setSource(ServerProviders());
    cdsBJDet->setProviderName(QStringLiteral("dsBJDet"));
    cdsBJDet2 = new ClientDataSet(this);
    cdsBJDet2->setSource(ServerProviders());
    cdsBJDet2->setProviderName(QStringLiteral("dsBJDet2"));
    cdsInvCalc = new ClientDataSet(this);
    cdsInvCalc->setSource(ServerProviders());
    cdsInvCalc->setProviderName(QStringLiteral("dsInvCalc"));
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
    // The frame is still alive here, since child widgets are destroyed only after this body has
    // run.
    fArcLite->grid()->setFooterVisible(false);
    SaveFormPos(this, kDetailKey);
}

// Rewrites the grid's columns on WorkSum, in their order, to the given fields. With S_Pay and
// S_Off the first such column becomes S_Pay and the second S_Off; with one field only the first is
// bound and the others are left as they are.
void TBJdet::bindSums(ClientDataSet* ds, const QList<QPair<QString, QString>>& fields, int business)
{
    fArcLite->setDataSet(ds);
    DataGrid* grid = fArcLite->grid();
    QList<GridColumn> columns = grid->model()->columns();
    int bound = 0;
    for (GridColumn& c : columns) {
        // The count is tested here too, so fields[bound] below stays within the list when the grid
        // has more WorkSum columns than fields.
        if (c.field.compare(QStringLiteral("WorkSum"), Qt::CaseInsensitive) != 0 || bound >= fields.size())
            continue;
        c.field = fields[bound].first;
        c.title = fields[bound].second;
        c.visible = true;
        // Uses the new field name, so it has to follow the assignment to c.field above.
        c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, kBJDetailSumFormat)};
        ++bound;
    }
    // The loop changed a local list, and the grid sees the new columns only through this call.
    grid->setColumns(columns);
    grid->setFooterVisible(true);
    fArcLite->LoadExtDataColumns(business);
}

void TBJdet::loadPeriodRow(int business, int budget, const QVariant& account, const QVariant& counterparty,
    const QVariant& item, const QVariant& oper, const QVariant& dateRep)
{
    WaitCursor wait;
    bindSums(cdsBJDet,
        {{QStringLiteral("S_Pay"), QStringLiteral("Оплата")}, {QStringLiteral("S_Off"), QStringLiteral("Зачет")}},
        business);
    // Order matters: the parameters are replaced while the set is closed, and open then reads with
    // them.
    cdsBJDet->close();
    cdsBJDet->setParam(u"@id_BJ_Obj", budget);
    cdsBJDet->setParam(u"@id_Acc", account);
    cdsBJDet->setParam(u"@id_ContrAgent", counterparty);
    cdsBJDet->setParam(u"@id_BJ_Item", item);
    cdsBJDet->setParam(u"@id_Oper", oper);
    cdsBJDet->setParam(u"@DateRep", dateRep);
    cdsBJDet->open();
}

void TBJdet::loadYearRow(int business, int budget, const QVariant& account, const QVariant& counterparty,
    const QVariant& item, const QVariant& oper, const QVariant& dateRep, const QDate& first, const QDate& last)
{
    WaitCursor wait;
    bindSums(cdsBJDet2, {{QStringLiteral("S_Pay"), QStringLiteral("Оплата")}}, business);
    cdsBJDet2->close();
    cdsBJDet2->setParam(u"@id_BJ_Obj", budget);
    cdsBJDet2->setParam(u"@id_Acc", account);
    cdsBJDet2->setParam(u"@id_ContrAgent", counterparty);
    cdsBJDet2->setParam(u"@id_BJ_Item", item);
    cdsBJDet2->setParam(u"@id_Oper", oper);
    cdsBJDet2->setParam(u"@DateRep", dateRep);
    // An invalid day is sent as Null. A valid one goes as its midnight, so a last day of 31 March
    // reaches the server as 31 March 00:00.
    cdsBJDet2->setParam(u"@DATE1", first.isValid() ? QVariant(QDateTime(first, QTime(0, 0))) : QVariant());
    cdsBJDet2->setParam(u"@DATE2", last.isValid() ? QVariant(QDateTime(last, QTime(0, 0))) : QVariant());
    cdsBJDet2->open();
}

void TBJdet::loadInvCalc(int business, const QString& orderNumber, int mode)
{
    WaitCursor wait;
    fArcLite->setShowWorkSum4(false);
    bindSums(cdsInvCalc, {{QStringLiteral("WorkSum"), QStringLiteral("Сумма")}}, business);
    cdsInvCalc->close();
    cdsInvCalc->setParam(u"@OPComment", orderNumber);
    // Only the order number and the mode select the rows; these three parameters are sent as Null.
    cdsInvCalc->setParam(u"@OrdN", QVariant());
    cdsInvCalc->setParam(u"@id_Manufact", QVariant());
    cdsInvCalc->setParam(u"@OperTypeIn", QVariant());
    cdsInvCalc->setParam(u"@Mode", mode);
    cdsInvCalc->open();
    // Walks the fields once the set is open and gives each floating-point one two decimals,
    // whichever columns the server returned.
    for (int i = 0; i < cdsInvCalc->fieldCount(); ++i)
        if (cdsInvCalc->field(i).def.type == FieldType::Float)
            cdsInvCalc->setDisplayFormat(cdsInvCalc->field(i).name(), QStringLiteral("0.00"));
}

namespace {

// Shows a new detail window with the caption and loads it; a failing read
// frees the window and raises its message.
void ShowDetail(const QString& caption, const std::function<void(TBJdet*)>& load)
{
    // Until the load succeeds this function is responsible for the window; afterwards the window
    // lives until the user closes it.
    auto* w = new TBJdet;
    w->setWindowTitle(caption);
    w->show();
    try {
        load(w);
    } catch (const std::exception& e) {
        // The text is taken first, while the caught exception is at hand, then the half-loaded
        // window is removed and the message goes on to the caller as a UserError.
        const QString text = ActionGuard::errorText(e);
        delete w;
        throw UserError(text);
    }
}

} // namespace

void ShowBJDetail(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep)
{
    // Capturing by reference is sound here because ShowDetail runs the function before it returns
    // and does not store it.
    ShowDetail(
        caption, [&](TBJdet* w) { w->loadPeriodRow(business, budget, account, counterparty, item, oper, dateRep); });
}

void ShowBJDetail_v2(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep,
    const QDate& first, const QDate& last)
{
    ShowDetail(caption,
        [&](TBJdet* w) { w->loadYearRow(business, budget, account, counterparty, item, oper, dateRep, first, last); });
}

void ShowInvCalcDetail(const QString& caption, const QString& orderNumber, int business, int mode)
{
    ShowDetail(caption, [&](TBJdet* w) { w->loadInvCalc(business, orderNumber, mode); });
}

} // namespace qrt::client
