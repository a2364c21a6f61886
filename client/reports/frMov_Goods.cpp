/*
 * Shows stock movement for one warehouse as a goods tree and, below it, the operations of the
 * focused item. LoadTree reads cdsMovGoods and rebuilds the tree; a change of node starts Timer1,
 * whose timeout calls LoadGoodsOps to fill cdsArcWare for the journal. Initialize, BitBtn2Click
 * and applyFilters switch m_nodeHandler off while the tree is rebuilt and on again before they
 * place the focus, so the nodes passed on the way start no reads. The filters only choose among
 * tree rows already loaded.
 */
#include "frMov_Goods.h"

#include "ActionGuard.h"
#include "Journal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "WindowMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <cmath>

namespace qrt::client {

namespace {

constexpr double mgThreshold = 0.005;

// True only when all the named fields are small; a single -3 keeps the row, as absolute values are
// compared.
bool mgSmall(const RecordRef& r, std::initializer_list<const char16_t*> fields)
{
    for (const char16_t* f : fields)
        if (std::fabs(r.asFloat(QStringView(f))) >= mgThreshold)
            return false;
    return true;
}

// The columns setNumberFormat changes. DeltaRez is not among them and keeps the format given in
// the constructor.
const QStringList& mgNumberFields()
{
    static const QStringList fields{QStringLiteral("TotalAmountOld"), QStringLiteral("TotalSumOld"),
        QStringLiteral("TotalAmountOut"), QStringLiteral("TotalSumOut"), QStringLiteral("TotalAmountIn"),
        QStringLiteral("TotalSumIn"), QStringLiteral("TotalAmount"), QStringLiteral("TotalSum"),
        QStringLiteral("AvgPrice"), QStringLiteral("TotalAmountRez"), QStringLiteral("TotalSumRez"),
        QStringLiteral("AmountDelta")};
    return fields;
}

} // namespace

// One ticked filter is enough to hide a row, so with two ticked it has to pass both. A row with
// TotalAmountIn 5 and zero closing figures passes move but is hidden by summ.
bool MovGoodsRowHidden(const RecordRef& row, const MovFilter& filter)
{
    return (filter.move && mgSmall(row, {u"TotalAmountIn", u"TotalSumIn", u"TotalAmountOut", u"TotalSumOut"}))
        || (filter.summ && mgSmall(row, {u"TotalAmount", u"TotalSum"}))
        || (filter.rez && mgSmall(row, {u"TotalAmountRez", u"TotalSumRez"}));
}

// Reserved 10 and issued 4 give 6, equal figures give 0, and reserved 4 with issued 10 gives Null
// rather than -6.
QVariant DeltaRez(const QVariant& reserved, const QVariant& issued)
{
    const double r = valueAsFloat(reserved);
    const double i = valueAsFloat(issued);
    return r >= i ? QVariant(r - i) : QVariant();
}

// The bound is strict: -50 stays plain and -50.5 is red. A Null difference is not red.
bool MovRowRed(const QVariant& amountDelta)
{
    return !isNullish(amountDelta) && valueAsFloat(amountDelta) < -50;
}

TfMov_Goods::TfMov_Goods(QWidget* parent, const QString& hostName)
    : TGoodsTreeFrame(parent, QStringLiteral("TfMov_Goods"), &cdsMovGoods, QStringLiteral("id_Ctg_Goods"),
        QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Goods"))
{
    cdsMovGoods.setSource(ServerProviders());
    cdsMovGoods.setProviderName(QStringLiteral("dsMovGoods"));
    // TotalSumRez is passed as the issued figure, which agrees with its caption "Выдано" in the
    // columns below.
    cdsMovGoods.addCalculatedField({QStringLiteral("DeltaRez"), FieldType::Float},
        [](const RecordRef& r) { return DeltaRez(r.value(u"TotalAmountRez"), r.value(u"TotalSumRez")); });
    cdsArcWare.setSource(ServerProviders());
    cdsArcWare.setProviderName(QStringLiteral("dsArcWare"));

    cbMove = new QCheckBox(QStringLiteral("Только с движением"), this);
    cbSumm = new QCheckBox(QStringLiteral("Только с остатками"), this);
    cbRez = new QCheckBox(QStringLiteral("Только с резервом"), this);
    cbMove->setObjectName(QStringLiteral("cbMove"));
    cbSumm->setObjectName(QStringLiteral("cbSumm"));
    cbRez->setObjectName(QStringLiteral("cbRez"));
    for (QCheckBox* cb : {cbMove, cbSumm, cbRez}) {
        controlRow()->addWidget(cb);
        // Qt does not emit clicked from setChecked, so ticking a box from code does not apply the
        // filter.
        connect(cb, &QCheckBox::clicked, this, [this] { ActionGuard::run([this] { applyFilters(); }); });
    }
    aExportOps = ToolBar1->addAction(QStringLiteral("Экспортировать операции"));
    aExportOps->setObjectName(QStringLiteral("aExportOps"));
    aExportOps->setEnabled(false);

    const QString f = QStringLiteral("0.00");
    // The number after each caption is an index into the header list: 6 puts DeltaRez under
    // "Резерв", 5 puts AvgPrice under "Исходящее состояние".
    dxDBTreeList1->setDataColumns(
        {{QStringLiteral("Название")}, {QStringLiteral(" ")}, {QStringLiteral("Входящее состояние")},
            {QStringLiteral("Расход")}, {QStringLiteral("Приход")}, {QStringLiteral("Исходящее состояние")},
            {QStringLiteral("Резерв")}},
        {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
            {QStringLiteral("MeasureName"), QStringLiteral("Ед. измерения"), 1},
            {QStringLiteral("CurrencyName"), QStringLiteral("Валюта"), 1},
            {QStringLiteral("TotalAmountOld"), QStringLiteral("Кол-во"), 2, true, f},
            {QStringLiteral("TotalSumOld"), QStringLiteral("Сумма"), 2, true, f},
            {QStringLiteral("TotalAmountOut"), QStringLiteral("Кол-во"), 3, true, f},
            {QStringLiteral("TotalSumOut"), QStringLiteral("Сумма"), 3, true, f},
            {QStringLiteral("TotalAmountIn"), QStringLiteral("Кол-во"), 4, true, f},
            {QStringLiteral("TotalSumIn"), QStringLiteral("Сумма"), 4, true, f},
            {QStringLiteral("TotalAmount"), QStringLiteral("Кол-во"), 5, true, f},
            {QStringLiteral("TotalSum"), QStringLiteral("Сумма"), 5, true, f},
            {QStringLiteral("AvgPrice"), QStringLiteral("Сред. цена"), 5, true, f},
            {QStringLiteral("TotalAmountRez"), QStringLiteral("Кол-во"), 6, true, f},
            {QStringLiteral("TotalSumRez"), QStringLiteral("Выдано"), 6, true, f},
            {QStringLiteral("DeltaRez"), QStringLiteral("Осталось"), 6, true, f},
            {QStringLiteral("AmountDelta"), QStringLiteral("Разница"), 6, true, f},
            {QStringLiteral("id_Goods"), QStringLiteral("id_Goods"), 0, false},
            {QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg_Goods"), 0, false},
            {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg_Goods"), -1, false}});
    keepTreeLayout(objectName() + QStringLiteral("\\wwq2") + dxDBTreeList1->objectName());
    dxDBTreeList1->setSortField(QStringLiteral("TotalSum"), Qt::AscendingOrder);
    dxDBTreeList1->rowColour
        = [](const RecordRef& r, bool) { return MovRowRed(r.value(u"AmountDelta")) ? QColor(255, 0, 0) : QColor(); };

    m_journal = EmbedJournal(this, hostName, EmbeddedJournalUse::WarehouseGoods);
    fArc1 = m_journal.frame;
    fArc1->setObjectName(QStringLiteral("fArc1"));
    m_journal.show(&cdsArcWare);
    addBelowTree(fArc1);

    // Starting a running timer begins the half second again, so moving quickly through ten nodes
    // leads to one read, for the node where the focus stops.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { ActionGuard::run([this] { LoadGoodsOps(); }); });
    connect(dxDBTreeList1, &TDataTree::nodeChanged, this, [this] {
        if (m_nodeHandler)
            Timer1->start();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { BitBtn2Click(); }); });
    connect(aExportOps, &QAction::triggered, this, [this] {
        // The export is the journal's own action, looked up by name; if the journal has none, the
        // click does nothing.
        if (QAction* a = m_journal.action(QStringLiteral("aGreedToExcel")))
            a->trigger();
    });
}

// Timer1 is a child of the frame and is deleted only after the data set and journal members are
// gone, so it is stopped while they still exist.
TfMov_Goods::~TfMov_Goods()
{
    Timer1->stop();
}

void TfMov_Goods::setNumberFormat(const QString& format)
{
    for (const QString& f : mgNumberFields())
        dxDBTreeList1->setColumnFormat(f, format);
}

// A Null date leaves its picker as it is. A Null warehouse still goes to LoadTree, which then
// leaves the data set closed.
void TfMov_Goods::Initialize(const TParamBlnc& filter, bool showEmpty)
{
    m_nodeHandler = false;
    // Runs on success and on failure alike, since a handler left off would stop the journal from
    // following the focus. It is switched on before LocateNode so that reaching the item can start
    // its read.
    const auto after = [this, &filter] {
        m_nodeHandler = true;
        if (!isNullish(filter.id_Goods))
            LocateNode(valueAsInteger(filter.id_Goods), -13);
    };
    try {
        // The period has to be in the pickers before LoadTree, which sends it with the request.
        if (!isNullish(filter.DateFrom))
            dtFrom->setDate(filter.DateFrom.toDateTime().date());
        if (!isNullish(filter.DateTo))
            dtTo->setDate(filter.DateTo.toDateTime().date());
        LoadTree(filter.id_Warehouse, filter.id_business, showEmpty);
    } catch (...) {
        after();
        throw;
    }
    after();
}

void TfMov_Goods::LoadTree(const QVariant& warehouse, const QVariant& business, bool showEmpty)
{
    // Cancels a read still waiting for a node of the old tree and clears that node's operations
    // from the journal.
    Timer1->stop();
    cdsArcWare.close();
    setWarehouse(warehouse);
    setBusiness(business);
    m_showEmpty = showEmpty;
    m_journal.setBusiness(business);
    updateExportOps();
    WaitCursor wait;
    // Rebuilds the tree on every way out, also when open throws, so it does not keep showing rows
    // of the previous load. Declared after wait, it is destroyed first and still works under the
    // wait cursor.
    struct Restore {
        TfMov_Goods* f;
        ~Restore()
        {
            f->dxDBTreeList1->rebuild();
            f->showFirstNode();
        }
    } restore{this};
    cdsMovGoods.close();
    cdsMovGoods.setParam(u"@ID_Warehouse", warehouse);
    cdsMovGoods.setParam(u"@ShowNull", showEmpty);
    cdsMovGoods.setParam(u"@DateFrom", dateFrom());
    cdsMovGoods.setParam(u"@DateTo", dateTo());
    if (!isNullish(warehouse))
        cdsMovGoods.open();
}

// Takes the focused spot before the reload, because LoadTree moves to the first node. Warehouse,
// business and m_showEmpty are those of the last load, while the period is read anew.
void TfMov_Goods::BitBtn2Click()
{
    m_nodeHandler = false;
    const TreeSpot spot = focusedSelection();
    const auto after = [this, spot] {
        m_nodeHandler = true;
        LocateNode(spot.object, spot.parent);
    };
    try {
        LoadTree(warehouse(), business(), m_showEmpty);
    } catch (...) {
        after();
        throw;
    }
    after();
}

// Closes the old operations first, so a node without id_Goods, such as a category, leaves the
// journal empty and the export disabled.
void TfMov_Goods::LoadGoodsOps()
{
    const QModelIndex node = dxDBTreeList1->current();
    cdsArcWare.close();
    if (node.isValid()) {
        WaitCursor wait;
        const QVariant goods = dxDBTreeList1->value(node, QStringLiteral("id_Goods"));
        if (!isNullish(goods)) {
            cdsArcWare.setParam(u"@HasViza", true);
            cdsArcWare.setParam(u"@ID_Warehouse", warehouse());
            cdsArcWare.setParam(u"@id_Goods", goods);
            cdsArcWare.setParam(u"@DateFrom", dateFrom());
            cdsArcWare.setParam(u"@DateTo", dateTo());
            cdsArcWare.open();
        }
    }
    updateExportOps();
}

void TfMov_Goods::updateExportOps()
{
    aExportOps->setEnabled(cdsArcWare.isActive() && !cdsArcWare.isEmpty());
}

// The lambda holds its own copy of the filter, so it stays valid after this method returns, and a
// later tick counts only through another call. With no box ticked the test is removed and all rows
// show.
void TfMov_Goods::applyFilters()
{
    const TreeSpot spot = focusedSelection();
    const MovFilter filter{cbMove->isChecked(), cbSumm->isChecked(), cbRez->isChecked()};
    if (filter.move || filter.summ || filter.rez)
        dxDBTreeList1->rowShown = [filter](const RecordRef& r) { return !MovGoodsRowHidden(r, filter); };
    else
        dxDBTreeList1->rowShown = nullptr;
    // Keeps focus changes during the rebuild from starting the timer; the return to the old spot
    // then runs with the handler on.
    m_nodeHandler = false;
    dxDBTreeList1->rebuild();
    m_nodeHandler = true;
    LocateNode(spot.object, spot.parent);
}

// News of changed operations acts like a press of the refresh button and is not passed on to the
// base class; other events are.
bool TfMov_Goods::event(QEvent* e)
{
    if (isWindowMessage(e, WM_OPERCHANGED)) {
        ActionGuard::run([this] { BitBtn2Click(); });
        return true;
    }
    return TGoodsTreeFrame::event(e);
}

} // namespace qrt::client
