/*
 * Shows goods movement over lists of warehouses or counterparties as a tree, with the operations
 * of the focused item below. The mode given to Initialize picks one data set for the tree and one
 * for the journal, and LoadTree and loadOps look them up through treeDataSet and journalDataSet.
 * Initialize comes before LoadTree: it closes all the sets and stores the supplier functions that
 * deliver the lists. Those functions are called at each read, so a changed choice in the host
 * takes effect without another Initialize.
 */
#include "frMov_WareUn.h"

#include "ActionGuard.h"
#include "Journal.h"
#include "QrtValue.h"
#include "ServerAccess.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>

#include <cmath>

namespace qrt::client {

namespace {

// A figure other than zero counts however small it is: 0.001 keeps the row here, while the
// one-warehouse frame would treat it as small.
bool muZero(const RecordRef& r, std::initializer_list<const char16_t*> fields)
{
    for (const char16_t* f : fields)
        if (std::fabs(r.asFloat(QStringView(f))) > 0)
            return false;
    return true;
}

} // namespace

// Either ticked filter can hide the row by itself. filter.rez is ignored, as this tree has no
// reserve columns.
bool MovWareUnRowHidden(const RecordRef& row, const MovFilter& filter)
{
    return (filter.move && muZero(row, {u"TotalAmountIn", u"TotalSumIn", u"TotalAmountOut", u"TotalSumOut"}))
        || (filter.summ && muZero(row, {u"TotalAmount", u"TotalSum"}));
}

TfMov_WareUn::TfMov_WareUn(QWidget* parent, const QString& hostName)
    : TGoodsTreeFrame(parent, QStringLiteral("TfMov_WareUn"), &cdsMov, QStringLiteral("id_Ctg"),
        QStringLiteral("id_BaseCtg"), QStringLiteral("id_Ware"))
{
    // Only source and provider are fixed here; the parameters depend on the mode and are set just
    // before each open.
    const std::pair<ClientDataSet*, const char*> sets[] = {{&cdsMov, "dsWare_Mov"}, {&cdsCAWare_Mov, "dsCAWare_Mov"},
        {&cdsUnArcWare, "dsUnArcWare"}, {&cdsUnArcWare_CA, "dsUnArcWare_CA"}, {&cdsWareCASmp, "dsWareCASmp"}};
    for (const auto& [ds, provider] : sets) {
        ds->setSource(ServerProviders());
        ds->setProviderName(QString::fromLatin1(provider));
    }
    cbMove = new QCheckBox(QStringLiteral("Только с движением"), this);
    cbSumm = new QCheckBox(QStringLiteral("Только с остатками"), this);
    cbMove->setObjectName(QStringLiteral("cbMove"));
    cbSumm->setObjectName(QStringLiteral("cbSumm"));
    for (QCheckBox* cb : {cbMove, cbSumm}) {
        controlRow()->addWidget(cb);
        connect(cb, &QCheckBox::clicked, this, [this] { ActionGuard::run([this] { applyFilters(); }); });
    }
    aExportOps = ToolBar1->addAction(QStringLiteral("Экспортировать операции"));
    aExportOps->setObjectName(QStringLiteral("aExportOps"));
    aExportOps->setEnabled(false);
    // Nothing to revalue against: the frame covers lists, not one warehouse.
    setRevaluation(false);
    BitBtn2->setEnabled(false);

    const QString f = QStringLiteral("0.##");
    // The number after each caption is an index into the header list: 3 puts TotalAmountOut under
    // "Расход", 4 puts TotalAmountIn under "Приход".
    dxDBTreeList1->setDataColumns(
        {{QStringLiteral("Название")}, {QStringLiteral(" ")}, {QStringLiteral("Входящее состояние")},
            {QStringLiteral("Расход")}, {QStringLiteral("Приход")}, {QStringLiteral("Исходящее состояние")}},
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
            {QStringLiteral("AvgPrice"), QStringLiteral("Сред. цена"), 5, true, QStringLiteral("0.00")},
            {QStringLiteral("id_Ware"), QStringLiteral("id_Ware"), 0, false},
            {QStringLiteral("id_BaseCtg"), QStringLiteral("id_BaseCtg"), 0, false},
            {QStringLiteral("id_Ctg"), QStringLiteral("id_Ctg"), -1, false}});

    keepTreeLayout(objectName() + u'\\' + dxDBTreeList1->objectName());

    m_journal = EmbedJournal(this, hostName, EmbeddedJournalUse::MovementGoods);
    fArc1 = m_journal.frame;
    fArc1->setObjectName(QStringLiteral("fArc1"));
    // A starting choice only; Initialize switches the journal to the set that fits its mode.
    m_journal.show(&cdsUnArcWare);
    addBelowTree(fArc1);

    // The button calls whatever onRefresh holds at the moment of the click, so replacing the
    // function changes what the button does without a new connection.
    onRefresh = [this] { BitBtn2Click(); };
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { onRefresh(); }); });
    // Operations are read at once on each change of node, without the delay the one-warehouse
    // frame uses.
    connect(dxDBTreeList1, &TDataTree::nodeChanged, this, [this] { ActionGuard::run([this] { loadOps(); }); });
    connect(aExportOps, &QAction::triggered, this, [this] {
        if (QAction* a = m_journal.action(QStringLiteral("aGreedToExcel")))
            a->trigger();
    });
}

// Modes up to 100 read the set filtered by warehouses, 101 and above the one filtered by
// counterparties.
ClientDataSet* TfMov_WareUn::treeDataSet()
{
    return m_mode < 101 ? &cdsMov : &cdsCAWare_Mov;
}

// Splits the counterparty modes once more: 100 gives cdsUnArcWare, 101 to 200 give
// cdsUnArcWare_CA, and 201 and above give cdsWareCASmp. The bounds must stay in step with
// treeDataSet, or the tree and the journal would show different kinds of data.
ClientDataSet* TfMov_WareUn::journalDataSet()
{
    if (m_mode < 101)
        return &cdsUnArcWare;
    return m_mode <= 200 ? &cdsUnArcWare_CA : &cdsWareCASmp;
}

void TfMov_WareUn::Initialize(int mode, const QVariant& business, const MovSuppliers& suppliers)
{
    // Stored first, because both data set lookups below choose by m_mode.
    m_mode = mode;
    m_suppliers = suppliers;
    setBusiness(business);
    // All five are closed, not just the current pair, so no rows of an earlier mode stay open. The
    // tree is then rebuilt without data until LoadTree runs.
    for (ClientDataSet* ds : {&cdsMov, &cdsCAWare_Mov, &cdsUnArcWare, &cdsUnArcWare_CA, &cdsWareCASmp})
        ds->close();
    setTreeDataSet(treeDataSet());
    m_journal.show(journalDataSet());
    dxDBTreeList1->rebuild();
    aExportOps->setEnabled(false);
}

// An unset supplier gives a Null parameter instead of the std::bad_function_call an empty function
// would throw.
QVariant TfMov_WareUn::supplied(const std::function<QVariant()>& supplier) const
{
    return supplier ? supplier() : QVariant();
}

void TfMov_WareUn::LoadTree()
{
    WaitCursor wait;
    // The operations belong to a node of the old tree, so they are closed and their export
    // disabled before the new read.
    journalDataSet()->close();
    aExportOps->setEnabled(false);
    ClientDataSet* ds = treeDataSet();
    // The destructor redraws the tree and goes to the first node even when a supplier or open
    // throws, so the tree matches the data set in either case.
    struct Restore {
        TfMov_WareUn* f;
        ~Restore()
        {
            f->dxDBTreeList1->rebuild();
            f->showFirstNode();
        }
    } restore{this};
    ds->close();
    ds->setParam(u"@ID", m_mode);
    ds->setParam(u"@id_business", business());
    // The two sets take different parameters: warehouse lists for cdsMov, counterparty lists for
    // the other. The goods lists and the period below go to both.
    if (ds == &cdsMov) {
        ds->setParam(u"@IDWHList", supplied(m_suppliers.warehouses));
        ds->setParam(u"@IDWHGroupList", supplied(m_suppliers.warehouseGroups));
    } else {
        ds->setParam(u"@IDContrAgentList", supplied(m_suppliers.counterparties));
        ds->setParam(u"@IDContrAgentGroupList", supplied(m_suppliers.counterpartyGroups));
    }
    ds->setParam(u"@IDGoodsList", supplied(m_suppliers.goods));
    ds->setParam(u"@IDGoodsGroupList", supplied(m_suppliers.goodsGroups));
    ds->setParam(u"@ShowNull", true);
    ds->setParam(u"@DateFrom", dateFrom());
    ds->setParam(u"@DateTo", dateTo());
    ds->open();
}

// The spot is taken before the reload because LoadTree puts the focus on the first node. If
// LoadTree throws, the old spot is not looked for.
void TfMov_WareUn::BitBtn2Click()
{
    const TreeSpot spot = focusedSelection();
    LoadTree();
    LocateNode(spot.object, spot.parent);
}

void TfMov_WareUn::loadOps()
{
    ClientDataSet* ds = journalDataSet();
    // Closed before the node is examined, so a category or a failed read does not leave the
    // previous item's operations on show.
    ds->close();
    const QVariant goods = dxDBTreeList1->currentValue(QStringLiteral("id_Ware"));
    if (!isNullish(goods)) {
        WaitCursor wait;
        // The branches follow the set, not the mode number. cdsWareCASmp takes a single
        // @ID_ContrAgent, filled from the same counterparties supplier, and is sent no group list.
        if (ds == &cdsUnArcWare) {
            ds->setParam(u"@IDWHList", supplied(m_suppliers.warehouses));
            ds->setParam(u"@IDWHGroupList", supplied(m_suppliers.warehouseGroups));
        } else if (ds == &cdsWareCASmp) {
            ds->setParam(u"@ID_ContrAgent", supplied(m_suppliers.counterparties));
        } else {
            ds->setParam(u"@IDContrAgentList", supplied(m_suppliers.counterparties));
            ds->setParam(u"@IDContrAgentGroupList", supplied(m_suppliers.counterpartyGroups));
        }
        ds->setParam(u"@id_Goods", goods);
        ds->setParam(u"@DateFrom", dateFrom());
        ds->setParam(u"@DateTo", dateTo());
        ds->open();
    }
    // Reached for a category too, where the closed set turns the export off.
    aExportOps->setEnabled(ds->isActive() && !ds->isEmpty());
}

// Works on the rows already loaded, without a new read. The reserve filter is fixed to false, and
// with neither box ticked the row test is removed so that all rows show.
void TfMov_WareUn::applyFilters()
{
    const MovFilter filter{cbMove->isChecked(), cbSumm->isChecked(), false};
    if (filter.move || filter.summ)
        dxDBTreeList1->rowShown = [filter](const RecordRef& r) { return !MovWareUnRowHidden(r, filter); };
    else
        dxDBTreeList1->rowShown = nullptr;
    dxDBTreeList1->rebuild();
}

} // namespace qrt::client
