/*
 * Joins a category tree, a goods list, a stock grid by warehouse and a search pane in one frame. A
 * tree node whose category has a CldCnt of 0 loads its goods; another node shows its children
 * instead. Movement in the goods list restarts a short timer, and its end loads the stock of the
 * current goods. Code search and the search pane go through the tree too: they select the
 * category, which lets its goods load, and then locate the row. Dialog actions reload m_category
 * afterwards so that the user stays where he was.
 */
#include "frWare.h"

#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "frTreeChItem.h"
#include "frWareCtgTree.h"
#include "frWareFinder.h"
#include "uDM.h"
#include "uWareMemo.h"
#include "uWareProp.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qrt::client {

namespace {

const QString kGoodsLayout = QString::fromLatin1(kRegRoot) + QStringLiteral("grdList");
const QString kStockLayout = QString::fromLatin1(kRegRoot) + QStringLiteral("RxDBGrid1");
const QString kRecentCodes = QStringLiteral("WareValue");
constexpr int kTreeMinWidth = 160;
constexpr int kTreeWidth = 240;
constexpr int kFinderMinWidth = 240;
constexpr int kFinderWidth = 300;
constexpr int kLeastPaneHeight = 80;

// A remembered size within the space: each side keeps at least `least`
// (half the space when it is smaller).
int fitPane(int wanted, int space, int least)
{
    least = std::min(least, space / 2);
    // With 1000 to share and a least size of 160, a wanted 900 becomes 840. With only 400 to share
    // and a least size of 240, the least drops to 200 and both sides get 200. The halving also
    // keeps the lower bound of the clamp from passing the upper one.
    return std::clamp(wanted, least, space - least);
}

QVariant deltaRez(const RecordRef& r)
{
    const double rez = r.asFloat(u"TotalAmountRez");
    const double sent = r.asFloat(u"TotalAmountSend");
    // Reserved 10 and sent 4 leave 6; reserved 4 and sent 10 give Null, not -6.
    return rez >= sent ? QVariant(rez - sent) : QVariant();
}

void boldFont(CellStyle& style)
{
    QFont font;
    font.setBold(true);
    style.font = font;
}

// The room a splitter shares among its shown widgets.
int splitterSpace(const QSplitter& splitter)
{
    int shown = 0;
    // isHidden is asked rather than isVisible, because widgets of a window not yet on screen are
    // not visible although they will take up room. With a width of 1000, a handle of 5 and two of
    // three widgets shown, 995 is left.
    for (int i = 0; i < splitter.count(); ++i)
        if (!splitter.widget(i)->isHidden())
            ++shown;
    const int length = splitter.orientation() == Qt::Horizontal ? splitter.width() : splitter.height();
    return length - splitter.handleWidth() * std::max(0, shown - 1);
}

} // namespace

int GoodsIdFromCode(const QString& code)
{
    // Codes of up to 8 characters carry no id. In a longer one the id is the text after the last
    // dash, "2000000-417" giving 417, or without a dash the last five characters, "460012300042"
    // giving 42. Text that is not a number gives -1.
    if (code.size() <= 8)
        return -1;
    const int dash = code.lastIndexOf(u'-');
    bool ok = false;
    const int id = (dash >= 0 ? code.mid(dash + 1) : code.right(5)).toInt(&ok);
    return ok ? id : -1;
}

TfWare::TfWare(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
    , m_treeWidth(kTreeWidth)
    , m_finderWidth(kFinderWidth)
{
    setObjectName(QStringLiteral("fWare"));
    // The order matters: the stock menu built in buildLayout takes actions made in buildActions,
    // and the saved state needs the grids, splitters and code box to exist.
    defineFields();
    buildActions();
    buildLayout();
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // The timer fires once, 200 ms after the last restart, so running quickly through the goods
    // reads the stock for the row where the user stops.
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, [this] { ActionGuard::run([this] { LoadStock(); }); });
    loadStateUnder(kGoodsLayout);
    LoadGridLayout(RxDBGrid1, kStockLayout);
    updateActions();
}

TfWare::~TfWare()
{
    // An exception leaving a destructor would end the program, so a failed save is dropped.
    try {
        SaveGridLayout(RxDBGrid1, kStockLayout);
        const QString key = stateKey();
        if (key.isEmpty())
            return;
        RegKey reg(key);
        reg.setInteger(QStringLiteral("TreeView1Width"), m_treeWidth);
        // The height is written only when it is above 0, that is, once it has been dragged or read
        // from an earlier save.
        if (m_stockHeight > 0)
            reg.setInteger(QStringLiteral("RxDBGrid1Height"), m_stockHeight);
        reg.setInteger(QStringLiteral("fWareFinder1Width"), m_finderWidth);
        // Without a search in this frame the stored codes are left alone, so another frame's newer
        // list is not overwritten by an old one.
        if (m_codesSearched)
            SaveStringList(reg, m_codesToWrite, kRecentCodes);
    } catch (...) {
    }
}

void TfWare::defineFields()
{
    setProvider(QStringLiteral("dsGoods"), QStringLiteral("id_Goods"));
    if (TDM* dm = TDM::instance())
        cdsPriceList_G.setSource(&dm->caSource());
    dataSet()->addCalculatedField(FieldDef{QStringLiteral("BC"), FieldType::String, 20}, [](const RecordRef& r) {
        const QVariant code = r.value(u"BarCode");
        return code.toString().isEmpty() ? QVariant() : code;
    });
    cdsPriceList_G.setProviderName(QStringLiteral("dsPriceList_G"));
    // The highlighted warehouse gets 0 and the others 1. LoadStock sorts by this field, which
    // brings that warehouse to the top, and the grid shows it in bold.
    cdsPriceList_G.addInternalCalcField(
        FieldDef{QStringLiteral("Flag"), FieldType::Integer}, [this](const RecordRef& r) {
            return !isNullish(m_highlight) && SameId(r.value(u"ID_WareHouse"), m_highlight) ? 0 : 1;
        });
    cdsPriceList_G.addInternalCalcField(
        FieldDef{QStringLiteral("DeltaRez"), FieldType::Float}, [](const RecordRef& r) { return deltaRez(r); });
    // A Null remainder counts as 0 here. A stock of 3 with 10 reserved and 4 sent gives 3 - 6 =
    // -3, which the grid paints red.
    cdsPriceList_G.addInternalCalcField(FieldDef{QStringLiteral("Delta"), FieldType::Float},
        [](const RecordRef& r) { return r.asFloat(u"TotalAmount") - deltaRez(r).toDouble(); });
}

void TfWare::buildActions()
{
    const auto rows = [this] { return hasGoods(); };
    const auto created = [this] { return inRealCategory(); };
    // The stack is tested for null because this action exists before buildLayout creates the
    // pages. New goods need the goods page in front and a category with an id above 0.
    aNewWare = addListAction(
        QStringLiteral("aNewWare"), QStringLiteral("Новый товар"), [this] { aNewWareExecute(); },
        [this, created] { return pcCldObj && pcCldObj->currentWidget() == tsWare && created(); });
    aPropWare = addListAction(
        QStringLiteral("aPropWare"), QStringLiteral("Свойства товара"), [this] { aPropWareExecute(); }, rows, true);
    aDelWare = addListAction(
        QStringLiteral("aDelWare"), QStringLiteral("Удалить товар"), [this] { aDelWareExecute(); },
        [this, rows] { return rows() && !dataSet()->asBoolean(u"Disabled"); });
    aRefresheWare = addListAction(QStringLiteral("aRefresheWare"), QStringLiteral("Обновить"),
        [this] { LoadWares(hasGoods() ? GetGoodsID() : QVariant(), m_category); });
    aGreedToExcel = addListAction(
        QStringLiteral("aGreedToExcel"), QStringLiteral("Экспортировать в Excel"), [this] { aGreedToExcelExecute(); },
        rows);
    aReVal = addListAction(
        QStringLiteral("aReVal"), QStringLiteral("Переоценить"),
        [this] {
            Catalogue().services.showReValWizard(window(), QVariant(), GetGoodsID());
            LoadStock();
        },
        [rows] { return rows() && bool(Catalogue().services.showReValWizard); });
    aNewWareMM = addListAction(
        QStringLiteral("aNewWareMM"), QStringLiteral("Оптовое создание товаров"), [this] { aNewWareMMExecute(); },
        created);
    // These three are taken off the tool bar and offered in the context menu below.
    for (QAction* a : {aGreedToExcel, aReVal, aNewWareMM})
        toolBar()->removeAction(a);
    popupMenu()->clear();
    popupMenu()->addActions({aNewWare, aPropWare, aDelWare});
    popupMenu()->addSeparator();
    popupMenu()->addActions({aGreedToExcel, aReVal, aNewWareMM});
    aReVal->setVisible(false);

    // The stock grid's own actions.
    const auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
        return a;
    };
    // The warehouse is noted before the wizard runs, since LoadStock reopens the set and goes to
    // its first row; locate then brings the cursor back.
    aReValWH = action("aReValWH", QStringLiteral("Переоценить"), [this] {
        const QVariant warehouse = cdsPriceList_G.value(u"ID_Warehouse");
        Catalogue().services.showReValWizard(window(), warehouse, GetGoodsID());
        LoadStock();
        cdsPriceList_G.locate(QStringLiteral("ID_Warehouse"), warehouse);
    });
    aMov = action("aMov", QStringLiteral("Движение по складу"), [this] { aMovExecute(); });
    aRepRez = action("aRepRez", QStringLiteral("Детализация резервов"),
        [this] { Catalogue().services.showRepRez(GetGoodsID(), cdsPriceList_G.value(u"ID_Warehouse")); });
    // The tree is loaded again with the arguments of the last InitWare. Goods is Null, so no
    // particular row is looked for.
    aRefreshe = action("aRefreshe", QStringLiteral("Обновить"),
        [this] { InitWare(QVariant(), m_business, m_hostFlag1, m_hostFlag2, m_disabled); });
    updateStockActions();
}

void TfWare::buildLayout()
{
    fWareCtgTree1 = new TfWareCtgTree(this);
    fWareCtgTree1->setMinimumWidth(kTreeMinWidth);
    fTreeChItem1 = new TfTreeChItem(this);
    fWareFinder1 = new TfWareFinder(false, this);
    fWareFinder1->setMinimumWidth(kFinderMinWidth);

    // The code search above everything but the tree.
    edFilter = new QComboBox(this);
    edFilter->setEditable(true);
    edFilter->setInsertPolicy(QComboBox::NoInsert);
    edFilter->setMaxCount(10);
    SpeedButton12 = new QToolButton(this);
    SpeedButton12->setText(QStringLiteral("Найти"));
    SpeedButton22 = new QToolButton(this);
    SpeedButton22->setText(QStringLiteral("Поиск по названию"));
    SpeedButton22->setCheckable(true);
    auto* panel1 = new QHBoxLayout;
    panel1->addWidget(new QLabel(QStringLiteral("Найти по коду:"), this));
    panel1->addWidget(edFilter, 1);
    panel1->addWidget(SpeedButton12);
    panel1->addWidget(SpeedButton22);

    // Goods page: the list (tool bar, name filter, goods) above their stock.
    addNameFilter(QStringLiteral("Name"));
    nameFilterEdit()->setClearButtonEnabled(true);
    grid()->setObjectName(QStringLiteral("grdList"));
    GridColumn shortName = ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое имя"), 150);
    shortName.visible = false;
    GridColumn price
        = ListColumn(QStringLiteral("Price"), QStringLiteral("Цена"), 90, QStringLiteral("### ### ##0.##"));
    price.visible = Switches().FUsePrice;
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 300), shortName,
        ListColumn(QStringLiteral("BC"), QStringLiteral("Код"), CodeColumnWidth(*this)), price});
    // The disabled test comes first, so a disabled row without ID_Main is struck out in grey and
    // not bold.
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (cell.record.asBoolean(u"Disabled")) {
            style.foreground = Qt::gray;
            QFont font;
            font.setStrikeOut(true);
            style.font = font;
        } else if (cell.record.value(u"ID_Main").isNull()) {
            boldFont(style);
        }
    });

    pnAmount = new QWidget(this);
    RxDBGrid1 = new DataGrid(pnAmount);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(false);
    const QString number = QStringLiteral("0.00");
    RxDBGrid1->setColumns({ListColumn(QStringLiteral("WarehouseName"), QStringLiteral("Склад"), 150),
        ListColumn(QStringLiteral("TotalAmount"), QStringLiteral("Кол-во"), 80, number),
        ListColumn(QStringLiteral("MeasureName"), QStringLiteral("Ед. изм"), 60),
        ListColumn(QStringLiteral("TotalSum"), QStringLiteral("Сумма"), 90, number),
        ListColumn(QStringLiteral("Price"), QStringLiteral("Цена"), 80, number),
        ListColumn(QStringLiteral("TotalAmountRez"), QStringLiteral("Рез. кол-во"), 80, number),
        ListColumn(QStringLiteral("TotalAmountSend"), QStringLiteral("Рез. выдано"), 80, number),
        ListColumn(QStringLiteral("DeltaRez"), QStringLiteral("Рез. осталось"), 80, number),
        ListColumn(QStringLiteral("Delta"), QStringLiteral("Разница"), 80, number)});
    RxDBGrid1->setDataSet(&cdsPriceList_G);
    RxDBGrid1->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (cell.record.asFloat(u"Delta") < 0)
            style.background = Qt::red;
        if (cell.record.asInteger(u"Flag") == 0)
            boldFont(style);
    });
    auto* amountLayout = new QVBoxLayout(pnAmount);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->addWidget(new QLabel(QStringLiteral("Остатки по складам"), pnAmount));
    amountLayout->addWidget(RxDBGrid1, 1);

    m_stockSplit = new QSplitter(Qt::Vertical, this);
    m_stockSplit->addWidget(detachList());
    m_stockSplit->addWidget(pnAmount);
    m_stockSplit->setStretchFactor(0, 3);
    m_stockSplit->setStretchFactor(1, 1);
    tsWare = m_stockSplit;

    tsCtg = fTreeChItem1;
    pcCldObj = new QStackedWidget(this);
    pcCldObj->addWidget(tsCtg);
    pcCldObj->addWidget(tsWare);
    pcCldObj->setCurrentWidget(tsWare);

    auto* middle = new QWidget(this);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addLayout(panel1);
    middleLayout->addWidget(pcCldObj, 1);

    pnFind = fWareFinder1;
    pnFind->setVisible(false);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->addWidget(fWareCtgTree1);
    m_split->addWidget(middle);
    m_split->addWidget(pnFind);
    m_split->setStretchFactor(1, 1);
    // Panes that cannot collapse keep a drag from shrinking them to nothing, a size that would
    // then be remembered.
    m_split->setChildrenCollapsible(false);
    m_stockSplit->setChildrenCollapsible(false);
    layout()->addWidget(m_split);
    m_split->installEventFilter(this);
    m_stockSplit->installEventFilter(this);
    // Sizes the user sets by dragging are the ones kept.
    connect(m_split, &QSplitter::splitterMoved, this, [this] {
        // setSizes does not emit this signal, so sizes squeezed by fitPanes in a small window do
        // not replace the ones the user chose. A hidden finder has no width worth keeping.
        m_treeWidth = fWareCtgTree1->width();
        if (!pnFind->isHidden())
            m_finderWidth = pnFind->width();
    });
    connect(m_stockSplit, &QSplitter::splitterMoved, this, [this] { m_stockHeight = pnAmount->height(); });

    // The stock grid's menu.
    pmStock = new QMenu(this);
    pmStock->addActions({aReValWH, aMov, aRepRez});
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { pmStock->popup(RxDBGrid1->view()->viewport()->mapToGlobal(p)); });

    const auto guarded = [](std::function<void()> fn) { return [fn = std::move(fn)] { ActionGuard::run(fn); }; };
    connect(fWareCtgTree1, &TfWareCtgTree::nodeChanged, this,
        [this](QTreeWidgetItem* node) { ActionGuard::run([this, node] { fWareCtgTree1TreeView1Change(node); }); });
    // Both signals are needed: moving the cursor changes the current goods, and so does opening or
    // closing the list without a move by the user.
    connect(dataSet(), &ClientDataSet::cursorMoved, this, guarded([this] { dsWaresListDataChange(); }));
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, guarded([this] { dsWaresListDataChange(); }));
    connect(&cdsPriceList_G, &ClientDataSet::cursorMoved, this, [this] { updateStockActions(); });
    connect(&cdsPriceList_G, &ClientDataSet::dataSetChanged, this, [this] { updateStockActions(); });
    connect(edFilter->lineEdit(), &QLineEdit::returnPressed, this, guarded([this] { SearchCodeEnter(); }));
    connect(SpeedButton12, &QToolButton::clicked, this, guarded([this] { SearchCodeClick(); }));
    connect(SpeedButton22, &QToolButton::clicked, this, guarded([this] { ToggleFinder(); }));
    connect(fWareFinder1, &TfWareFinder::closeRequested, this, guarded([this] { ToggleFinder(); }));
}

QString TfWare::stateKey() const
{
    const QWidget* owner = window();
    // A frame that is its own window has no host to name the key after, and an empty key means
    // that nothing is loaded or saved. Otherwise a host class "qrt::client::TfHost" gives a key
    // ending in "TfHostTfWare", so different host classes keep separate sizes.
    if (!owner || owner == this)
        return {};
    return QString::fromLatin1(kRegRoot) + QString::fromLatin1(owner->metaObject()->className()).section(u':', -1)
        + QStringLiteral("TfWare");
}

void TfWare::loadState()
{
    const QString key = stateKey();
    if (key.isEmpty())
        return;
    RegKey reg(key);
    // A value missing from the registry leaves the default set by the constructor.
    if (const QVariant w = reg.value(QStringLiteral("TreeView1Width")); !w.isNull())
        m_treeWidth = w.toInt();
    if (const QVariant w = reg.value(QStringLiteral("fWareFinder1Width")); !w.isNull())
        m_finderWidth = w.toInt();
    if (const QVariant h = reg.value(QStringLiteral("RxDBGrid1Height")); !h.isNull())
        m_stockHeight = h.toInt();
    fitPanes();
    QStringList codes;
    LoadStringList(reg, codes, kRecentCodes);
    edFilter->clear();
    edFilter->addItems(codes);
    // Adding items to an empty combo box selects the first one; -1 takes that back, so the code
    // field starts blank.
    edFilter->setCurrentIndex(-1);
}

bool TfWare::eventFilter(QObject* watched, QEvent* event)
{
    // Watching the splitters themselves gives fitPanes their new size, which they get later than
    // the frame around them.
    if ((watched == m_split || watched == m_stockSplit) && event->type() == QEvent::Resize)
        fitPanes();
    return TListFrame::eventFilter(watched, event);
}

void TfWare::fitPanes()
{
    // The tree, the finder and the stock keep their sizes as the frame
    // resizes; the goods take the rest. A splitter not laid out yet has
    // little room: the next resize fits again.
    const int width = splitterSpace(*m_split);
    if (width > 0) {
        // With 1000 to share, a tree of 240 and a shown finder of 300, the tree keeps 240 out of
        // 1000, the finder 300 out of the remaining 760, and the goods get 460. The outer max
        // lifts a stored width that is below the minimum.
        const int tree = fitPane(std::max(kTreeMinWidth, m_treeWidth), width, kTreeMinWidth);
        const int rest = width - tree;
        const int finder
            = pnFind->isHidden() ? 0 : fitPane(std::max(kFinderMinWidth, m_finderWidth), rest, kFinderMinWidth);
        m_split->setSizes({tree, rest - finder, finder});
    }
    const int height = splitterSpace(*m_stockSplit);
    // While no height is remembered, the stretch factors 3 and 1 decide how the goods and the
    // stock share the page.
    if (m_stockHeight > 0 && height > 0) {
        const int stock = fitPane(m_stockHeight, height, kLeastPaneHeight);
        m_stockSplit->setSizes({height - stock, stock});
    }
}

void TfWare::InitWare(
    const QVariant& goods, const QVariant& business, bool hostFlag1, bool hostFlag2, const QVariant& disabledFilter)
{
    // These members are set before the tree loads, because a node change during loading can run
    // LoadWares, which reads m_disabled.
    m_business = business;
    m_disabled = disabledFilter;
    m_hostFlag1 = hostFlag1;
    m_hostFlag2 = hostFlag2;
    fWareCtgTree1->LoadTree(QVariant(), business, hostFlag1, hostFlag2, disabledFilter);
    // A new category needs one definite business; Null or a negative id leaves the action
    // disabled.
    fWareCtgTree1->aNew->setEnabled(!isNullish(business) && business.toInt() >= 0);
    LocateGoods(goods);
    nameFilterEdit()->setFocus();
}

void TfWare::InitWareWH(const QVariant& goods, const QVariant& business, bool hostFlag1, bool hostFlag2,
    const QVariant& warehouse, const QVariant& disabledFilter)
{
    // The highlight must be in place before InitWare, as the Flag of the stock rows is calculated
    // from it.
    m_highlight = warehouse;
    InitWare(goods, business, hostFlag1, hostFlag2, disabledFilter);
}

void TfWare::LoadWares(const QVariant& goodsToLocate, const QVariant& category)
{
    m_category = category;
    // A goods id of -1 means stay on the current goods, so that id is taken here, before the set
    // is closed. Null means that no row is looked for.
    const QVariant locate = (!isNullish(goodsToLocate) && goodsToLocate.toInt() == -1) ? GetGoodsID() : goodsToLocate;
    WaitCursor wait;
    ClientDataSet& goods = *dataSet();
    goods.close();
    goods.setParam(u"@Disabled", m_disabled);
    // The business comes from the current tree node, not from m_business, so a tree spanning
    // several businesses still lists goods of the node's own one.
    goods.setParam(u"@id_business", fWareCtgTree1->GetNodeBsnID());
    goods.setParam(u"@id_Ctg_Goods", category);
    goods.open(); // the name filter's text stays applied
    if (!isNullish(locate))
        goods.locate(QStringLiteral("id_Goods"), locate);
    updateActions();
}

bool TfWare::LocateGoods(const QVariant& goodsId)
{
    if (isNullish(goodsId))
        return false;
    const QVariant ctg = CallServer(QStringLiteral("UN_Sel_PL_GoodsCtg"), {goodsId});
    // The goods can be found only in the list of their own category, and selecting the category in
    // the tree is what lets the change handler load that list. A category the tree cannot select,
    // or a list still closed, gives false.
    if (!fWareCtgTree1->SelectCategory(ctg) || !dataSet()->isActive())
        return false;
    return dataSet()->locate(QStringLiteral("id_Goods"), goodsId);
}

QVariant TfWare::GetCurCtgID() const
{
    // Callers get -1 in place of Null, so GetCurCtgID().toInt() does not turn a missing category
    // into 0.
    return isNullish(m_category) ? QVariant(-1) : m_category;
}

QVariant TfWare::GetGoodsID() const
{
    return currentValue(u"id_Goods");
}

QString TfWare::GetGoodsName() const
{
    return currentValue(u"Name").toString();
}

bool TfWare::hasGoods() const
{
    return !isNullish(GetGoodsID());
}

bool TfWare::inRealCategory() const
{
    return !isNullish(m_category) && m_category.toInt() > 0;
}

void TfWare::fWareCtgTree1TreeView1Change(QTreeWidgetItem* node)
{
    const TDBObjectParented* ctg = TfWareCtgTree::nodeCategory(node);
    // A node without a category object falls through to the children page, as does a category with
    // a CldCnt other than 0. The goods branch empties the children list, so no copied pointers
    // stay behind in it.
    if (ctg && ctg->CldCnt == 0) {
        fTreeChItem1->ShowChildren(nullptr);
        pcCldObj->setCurrentWidget(tsWare);
        LoadWares(QVariant(), ctg->ID);
        return;
    }
    pcCldObj->setCurrentWidget(tsCtg);
    fTreeChItem1->ShowChildren(node);
    updateActions();
}

void TfWare::dsWaresListDataChange()
{
    // Starting a running timer begins its interval anew, which puts the stock read off until the
    // movement ends.
    Timer1->start();
    const ClientDataSet& goods = *dataSet();
    SetStatusText(QStringLiteral("Всего товаров: ") + QString::number(goods.isActive() ? goods.recordCount() : 0), 1);
}

void TfWare::updateStockActions()
{
    const bool rows = cdsPriceList_G.isActive() && !cdsPriceList_G.isEmpty();
    // The handlers call these services without a test of their own, so a disabled action is what
    // keeps an empty one from being called.
    aReValWH->setEnabled(rows && bool(Catalogue().services.showReValWizard));
    aMov->setEnabled(rows && bool(Catalogue().services.showMovWH));
    // A warehouse with nothing reserved has no reserves to detail.
    aRepRez->setEnabled(rows && cdsPriceList_G.asFloat(u"TotalAmountRez") > 0 && bool(Catalogue().services.showRepRez));
}

void TfWare::LoadStock()
{
    // A direct call, such as the one after a revaluation, makes a pending timer read needless. The
    // set is closed before the goods are tested, so an empty goods list leaves an empty stock grid
    // and not the stock of the previous goods.
    Timer1->stop();
    cdsPriceList_G.close();
    const QVariant goods = GetGoodsID();
    if (isNullish(goods)) {
        updateStockActions();
        return;
    }
    WaitCursor wait;
    cdsPriceList_G.setParam(u"@id_Goods", goods);
    cdsPriceList_G.open();
    // Sorting by the flag puts the highlighted warehouse first, and first() then moves the cursor
    // onto it.
    cdsPriceList_G.setIndexFieldNames(QStringLiteral("FLAG"));
    cdsPriceList_G.first();
    updateStockActions();
}

void TfWare::SearchCodeEnter()
{
    if (!SearchByCode(edFilter->currentText()))
        DialogService::warning(QString(), QStringLiteral("Ничего не найдено"), this);
}

void TfWare::SearchCodeClick()
{
    if (edFilter->currentText().trimmed().isEmpty()) {
        edFilter->setFocus();
        throw UserError(QStringLiteral("Не введен код"));
    }
    // The name filter outlives a reload of the goods and could hide the very row the code leads
    // to, so it is cleared before the search.
    nameFilterEdit()->clear();
    SearchCodeEnter();
}

bool TfWare::SearchByCode(const QString& code)
{
    AddRecentItem(edFilter, code);
    // The list is copied after each search, found or not, and this copy is what the destructor
    // writes.
    m_codesToWrite.clear();
    for (int i = 0; i < edFilter->count(); ++i)
        m_codesToWrite << edFilter->itemText(i);
    m_codesSearched = true;
    // The server is asked first. Only when it answers -1 is the id taken from the code itself, and
    // LocateGoods then decides whether such goods are in the tree.
    int id = CallServer(QStringLiteral("CheckGoods"), {code}).toInt();
    if (id == -1)
        id = GoodsIdFromCode(code);
    return LocateGoods(id);
}

void TfWare::ToggleFinder()
{
    const bool show = pnFind->isHidden();
    pnFind->setVisible(show);
    // The finder's own close request also ends up here, so the button has to be brought in line
    // with the pane.
    SpeedButton22->setChecked(show);
    // The pane's share of the width changes with its visibility, so the sizes are dealt out again
    // at once, without waiting for a resize.
    fitPanes();
    if (show)
        fWareFinder1->InitFinder(QVariant(), fWareCtgTree1->GetNodeBsnID(), false,
            [this](int goodsId, int ctgId) { pickFound(goodsId, ctgId); });
}

void TfWare::pickFound(int goodsId, int ctgId)
{
    nameFilterEdit()->clear();
    // An id of 0 or below means that a category was picked, not goods, and the tree moves there
    // without looking for a row.
    if (goodsId <= 0)
        fWareCtgTree1->SelectCategory(ctgId);
    else
        LocateGoods(goodsId);
}

// After a card the list of the node the user is on is read again ("Все товары"
// included, whose category is Null).
void TfWare::aNewWareExecute()
{
    // The variable goes in as -1 and is afterwards the row to locate; if it is still -1, LoadWares
    // stays on the current goods.
    QVariant id = -1;
    if (EditWare(GetCurCtgID(), id, fWareCtgTree1->GetNodeBsnID().toInt()))
        LoadWares(id, m_category);
}

void TfWare::aPropWareExecute()
{
    QVariant id = GetGoodsID();
    if (EditWare(GetCurCtgID(), id, fWareCtgTree1->GetNodeBsnID().toInt()))
        LoadWares(id, m_category);
}

void TfWare::aDelWareExecute()
{
    DM().CheckRight(Right::RefData);
    const QVariant id = GetGoodsID();
    if (isNullish(id))
        return;
    QVariant price, currency, total;
    // With -1 the remainder is unknown, and deletion is refused just as it is for goods still in
    // stock.
    if (DM().GetDefPrice(id, QVariant(), price, currency, total) == -1)
        throw UserError(QStringLiteral("Не удалось получить остаток товара. Товар не удален"));
    // Half a hundredth is the limit, which absorbs rounding: a total of 0.004 counts as zero,
    // 0.005 blocks the deletion, and a negative total of the same size blocks it too.
    if (std::abs(VarAsFloat(total)) >= 0.005) {
        DialogService::error(QStringLiteral("Удаление невозможно"),
            QStringLiteral("Остаток товара не равен нулю. Товар удалить нельзя"), this);
        return;
    }
    if (!DialogService::confirm(
            QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить?"), true, QMessageBox::Question, this))
        return;
    // The list is read again only when the server confirms with 1; after another answer the row
    // stays.
    if (CallServer(QStringLiteral("PL_GoodsDel"), {id}).toInt() == 1)
        refreshKeepPos();
}

void TfWare::aGreedToExcelExecute()
{
    // The whole frame is locked during the export. The action is disabled on its own because it is
    // not a widget, and repaint draws the locked state now, before the export keeps the event loop
    // busy.
    setEnabled(false);
    aGreedToExcel->setEnabled(false);
    repaint();
    // The destructor of this local unlocks the frame and the action on the way out, even when the
    // export throws.
    struct Enable {
        TfWare* frame;
        ~Enable()
        {
            frame->setEnabled(true);
            frame->aGreedToExcel->setEnabled(true);
        }
    } enable{this};
    DataGridExportSource source(*grid());
    ExportToExcel(source, fWareCtgTree1->GetCtgName().toString());
}

void TfWare::aNewWareMMExecute()
{
    // If no first id is filled in, the -1 makes LoadWares keep the current goods.
    int firstId = -1;
    if (BulkCreateWares(fWareCtgTree1->GetNodeBsnID().toInt(), GetCurCtgID().toInt(), firstId))
        LoadWares(firstId, m_category);
}

void TfWare::aMovExecute()
{
    TParamBlnc params;
    // The record is initialised before single fields are set. The period is today alone, and the
    // warehouse comes from the current stock row.
    InitParamBlnc(params);
    params.id_business = m_business;
    params.id_Warehouse = cdsPriceList_G.value(u"ID_Warehouse");
    params.DateFrom = QDate::currentDate();
    params.DateTo = QDate::currentDate();
    params.id_Goods = GetGoodsID();
    Catalogue().services.showMovWH(params, 1);
}

} // namespace qrt::client
