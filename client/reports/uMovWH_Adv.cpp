/*
 * Shows stock on a date and goods movement for lists of warehouses and goods. Initialize settles
 * the business, then binds the lists and the movement frame; a change of business saves the lists
 * and repeats the binding. Stock is read from the server into a dataset with the lists as
 * parameters, and LayoutWareState turns the rows into a grid of merged headings and values.
 * Movement goes through the frame, which asks the lists for their ids by supplier functions. Both
 * readings first pass the same check that a warehouse or group is chosen.
 */
#include "uMovWH_Adv.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ReportGrid.h"
#include "ReportGridTools.h"
#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frMov_WareUn.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Given to both object lists when they are bound.
constexpr int mwaMaxObjects = 40;
const QString mwaNumberFormat = QStringLiteral("### ### ### ##0.00");

// A number's text in the grid's format; other texts as they are.
QString mwaCellText(const QVariant& v)
{
    // Null becomes an empty cell rather than a zero.
    if (isNullish(v))
        return {};
    bool ok = false;
    const double d = v.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? formatNumber(mwaNumberFormat, d).trimmed() : v.toString();
}

} // namespace

void LayoutWareState(TReportGrid& grid, const ClientDataSet& ds)
{
    // Cells are gathered first: a change of the row count drops the merges.
    struct Cell {
        int row;
        int column;
        int span;
        QString text;
        int kind;
    };
    QList<Cell> cells;
    int row = 0;
    if (!ds.isActive() || ds.isEmpty()) {
        cells.append({0, 1, 4, QStringLiteral("пусто"), 1});
    } else {
        cells.append({0, 1, 4, QStringLiteral("Сумма остатков"), 4});
        cells.append({1, 1, 1, QStringLiteral("Сумма"), 4});
        cells.append({1, 2, 3, QStringLiteral("Валюта"), 4});
        row = 1;
        // Starts with the sums and is switched off once, at the first record with F equal to 1.
        // Later records are all laid out as quantities, so the sums have to come first in the
        // dataset.
        bool sumBlock = true;
        QVariant lastWarehouse;
        for (int i = 0; i < ds.recordCount(); ++i) {
            const RecordRef r = ds.recordAt(i);
            ++row;
            if (sumBlock && r.asInteger(u"F") == 1) {
                sumBlock = false;
                // The title takes the record's line and pushes the column heads, and then the
                // record itself, further down.
                cells.append({row++, 1, 4, QStringLiteral("Количество остатков"), 4});
                const QString heads[] = {QStringLiteral("Кол-во"), QStringLiteral("Ед. измерения"),
                    QStringLiteral("Ср. цена"), QStringLiteral("Валюта")};
                for (int c = 0; c < 4; ++c)
                    cells.append({row, c + 1, 1, heads[c], 4});
                ++row;
            }
            const QVariant wh = r.value(u"ID_Warehouse");
            // A caption appears when the warehouse changes, so the records of one warehouse must
            // stand together or its caption is repeated. Records without a warehouse leave the
            // remembered one as it is.
            if (!isNullish(wh) && wh != lastWarehouse) {
                lastWarehouse = wh;
                cells.append({row++, 1, 4, QStringLiteral("Склад: ") + r.asString(u"WHName"), 2});
            }
            // Records without a warehouse get a cell kind of their own.
            const int kind = isNullish(wh) ? 3 : 0;
            cells.append({row, 1, 1, mwaCellText(r.value(u"Total")), kind});
            if (sumBlock) {
                // The currency takes columns 2 to 4, to fit under its merged heading; the quantity
                // block uses these columns one by one.
                cells.append({row, 2, 3, r.asString(u"CrnName"), kind});
            } else {
                cells.append({row, 2, 1, mwaCellText(r.value(u"MesName")), kind});
                cells.append({row, 3, 1, mwaCellText(r.value(u"AvgPrice")), kind});
                cells.append({row, 4, 1, mwaCellText(r.value(u"CrnName")), kind});
            }
        }
    }
    grid.clearCells();
    grid.setDefaultRowHeight(21);
    grid.setFixedColumns(1);
    grid.setFixedRows(0);
    grid.setColumnCount(5);
    // Lines count from 0, so the last line in use plus one is the size. For an empty dataset that
    // is one line.
    grid.setRowCount(row + 1);
    // Column 0 is only a narrow fixed margin; the contents start at column 1.
    grid.setColumnWidth(0, 8);
    for (const Cell& c : cells) {
        if (c.span > 1)
            grid.mergeCells(c.row, c.column, 1, c.span);
        grid.setCell(c.row, c.column, c.text, c.kind);
    }
    // The lone "пусто" cell is left out of the sizing; any real layout has more than one cell.
    if (cells.size() > 1) {
        for (int c = 1; c < 5; ++c)
            grid.autoSizeColumn(c, 10);
        grid.autoSizeRows();
    }
}

TMovWH_Adv::TMovWH_Adv()
    : TReportWindow(QStringLiteral("TMovWH_Adv"), QStringLiteral("Движение товаров и сырья по складу"))
{
    setObjectName(QStringLiteral("MovWH_Adv"));
    // Only the start date is hidden, since the end date serves as the date of the stock.
    dtFrom->hide();
    InitParamBlnc(m_kept);
    cdsWareState.setSource(ServerProviders());
    cdsWareState.setProviderName(QStringLiteral("dsWareState"));

    PageControl1 = new QTabWidget(this);
    auto* main = new QWidget(PageControl1);
    auto* mainL = new QVBoxLayout(main);
    fBsnSelector1 = new TfBsnSelector(main);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    mainL->addWidget(fBsnSelector1);
    auto* lists = new QSplitter(Qt::Horizontal, main);
    p1 = new QGroupBox(QStringLiteral("Склады и группы"), lists);
    fObjListWH = MakeObjList(p1);
    fObjListWH->frame()->setObjectName(QStringLiteral("fObjListWH"));
    (new QVBoxLayout(p1))->addWidget(fObjListWH->frame());
    auto* p2 = new QGroupBox(QStringLiteral("Товары/категории"), lists);
    fObjListWare = MakeObjList(p2);
    fObjListWare->frame()->setObjectName(QStringLiteral("fObjListWare"));
    (new QVBoxLayout(p2))->addWidget(fObjListWare->frame());
    lists->addWidget(p1);
    lists->addWidget(p2);
    mainL->addWidget(lists);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Остатки на"), main));
    // Moves the base window's end date editor to the first tab, where readStock takes its value.
    dtTo->setParent(main);
    row->addWidget(dtTo);
    cbShowByWH = new QCheckBox(QStringLiteral("По складам"), main);
    cbShowByWH->setObjectName(QStringLiteral("cbShowByWH"));
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), main);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    row->addWidget(cbShowByWH);
    row->addWidget(BitBtn2);
    row->addStretch();
    mainL->addLayout(row);
    AdvStringGrid1 = new TReportGrid(main);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    mainL->addWidget(AdvStringGrid1, 1);
    PageControl1->addTab(main, QStringLiteral("Основная"));
    fMov_WareUn1 = new TfMov_WareUn(PageControl1, className());
    PageControl1->addTab(fMov_WareUn1, QStringLiteral("Движение"));
    mainLayout()->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    // Shows the empty layout until stock is read for the first time.
    LayoutWareState(*AdvStringGrid1, cdsWareState);

    auto* menu = new QMenu(this);
    QAction* exportGrid = menu->addAction(QStringLiteral("Экспорт в Excel"));
    connect(exportGrid, &QAction::triggered, this, [this] {
        ActionGuard::run([this] { ExportGridToExcel(*AdvStringGrid1, windowTitle(), QStringLiteral("0.##")); });
    });
    connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& pos) { menu->popup(AdvStringGrid1->viewport()->mapToGlobal(pos)); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { readStock(); }); });
    fMov_WareUn1->onRefresh = [this] { refreshMovement(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // Worked out on each change of tab, so that objects picked on the first tab count once the
        // movement tab is opened. Goods alone enable the button too; refreshMovement then asks for
        // a warehouse.
        fMov_WareUn1->BitBtn2->setEnabled(fObjListWH->GetObjCount() > 0 || fObjListWare->GetObjCount() > 0);
    });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { businessChosen(id); }); });
    // Applied after both panes are in the splitter, as sizes go to the existing panes in order.
    const QVariant width = LoadRegValue(regKey(), QStringLiteral("p1Width"));
    if (!isNullish(width))
        lists->setSizes({int(width.toLongLong()), 400});
}

TMovWH_Adv::~TMovWH_Adv()
{
    // The lists and panes are still alive here; members and child widgets are destroyed after this
    // body.
    SaveRegValue(qint64(p1->width()), regKey(), QStringLiteral("p1Width"));
    fObjListWH->SaveObjList();
    fObjListWare->SaveObjList();
}

void TMovWH_Adv::Initialize(const TParamBlnc& filter)
{
    PageControl1->setCurrentIndex(0);
    m_kept = filter;
    // A warehouse without a business has its business looked up on the server, because bindLists
    // adds the caller's objects only when a business is known.
    if (!isNullish(filter.id_Warehouse) && isNullish(filter.id_business)) {
        const auto r = CallServerFull(QStringLiteral("UNSel_WHBsn"), {filter.id_Warehouse, QVariant(), QVariant()});
        m_kept.id_business = r.args.value(1);
    }
    // Must come before the binding, which reads the business back from the selector.
    fBsnSelector1->SetBsnID(m_kept.id_business);
    bindLists();
    bindFrame();
}

void TMovWH_Adv::bindLists()
{
    m_business = fBsnSelector1->GetBsnID();
    fObjListWH->InitObjList({ObjKind::Warehouse, ObjKind::WarehouseGroup}, m_business, mwaMaxObjects, true);
    fObjListWH->LoadObjList();
    if (!isNullish(m_kept.id_business))
        fObjListWH->AddObjsFromParamBlnc(m_kept);
    // The caller's objects are added once; after this reset a change of business does not bring
    // them back.
    InitParamBlnc(m_kept);
    fObjListWare->InitObjList({ObjKind::Goods, ObjKind::GoodsCategory}, m_business, mwaMaxObjects, true);
    fObjListWare->LoadObjList();
    // Stock already on screen was read for the former lists, so it is dropped and the grid goes
    // back to its empty layout.
    cdsWareState.close();
    LayoutWareState(*AdvStringGrid1, cdsWareState);
}

void TMovWH_Adv::bindFrame()
{
    TObjListFace* wh = fObjListWH.get();
    TObjListFace* ware = fObjListWare.get();
    // The suppliers query the lists at the time of the call, so later changes in the lists need no
    // new binding.
    MovSuppliers s;
    s.warehouses = [wh] { return wh->GetObjIDList(int(ObjKind::Warehouse)); };
    s.warehouseGroups = [wh] { return wh->GetObjIDList(int(ObjKind::WarehouseGroup)); };
    s.goods = [ware] { return ware->GetObjIDList(int(ObjKind::Goods)); };
    s.goodsGroups = [ware] { return ware->GetObjIDList(int(ObjKind::GoodsCategory)); };
    fMov_WareUn1->Initialize(1, fBsnSelector1->GetBsnID(), s);
}

void TMovWH_Adv::businessChosen(const QVariant& business)
{
    // Choosing the same business again keeps the lists and the stock shown; only the frame is
    // bound anew.
    if (business != m_business) {
        // Has to precede bindLists, which loads the lists for the new business over the current
        // contents.
        fObjListWH->SaveObjList();
        fObjListWare->SaveObjList();
        bindLists();
    }
    bindFrame();
}

bool TMovWH_Adv::warehouseChosen()
{
    // An entry of either kind, warehouse or group, is enough.
    if (fObjListWH->GetObjCount() > 0)
        return true;
    // Brings the tab with the list to the front before giving it the focus, so the user returns
    // from the message to the place to choose.
    PageControl1->setCurrentIndex(0);
    fObjListWH->focusList();
    DialogService::ask(
        {QMessageBox::Question, QStringLiteral("Выберите склад"), QStringLiteral("Не выбран ни один склад")}, this);
    return false;
}

void TMovWH_Adv::readStock()
{
    if (!warehouseChosen())
        return;
    Busy busy(this);
    // Lays the grid out when the function is left, also when open throws. Being declared after
    // busy it is destroyed first, so the layout is still covered by the busy state.
    struct Layout {
        TMovWH_Adv* w;
        ~Layout() { LayoutWareState(*w->AdvStringGrid1, w->cdsWareState); }
    } layout{this};
    // Closed before the new request, so the rows of an earlier reading are not shown as the result
    // of a failed one.
    cdsWareState.close();
    cdsWareState.setParam(u"@ID", 1);
    cdsWareState.setParam(u"@IDWHList", fObjListWH->GetObjIDList(int(ObjKind::Warehouse)));
    cdsWareState.setParam(u"@IDWHGroupList", fObjListWH->GetObjIDList(int(ObjKind::WarehouseGroup)));
    cdsWareState.setParam(u"@IDGoodsList", fObjListWare->GetObjIDList(int(ObjKind::Goods)));
    cdsWareState.setParam(u"@IDGoodsGroupList", fObjListWare->GetObjIDList(int(ObjKind::GoodsCategory)));
    // The true flag asks for the upper bound of the day, as for the end of a period.
    cdsWareState.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
    cdsWareState.setParam(u"@ShowByWH", cbShowByWH->isChecked());
    cdsWareState.open();
}

void TMovWH_Adv::refreshMovement()
{
    // The frame is asked to read only after the check; otherwise the user is already back at the
    // warehouse list.
    if (warehouseChosen())
        fMov_WareUn1->BitBtn2Click();
}

void ShowMovWH_Adv(const TParamBlnc& filter)
{
    TReportWindow::Open<TMovWH_Adv>(Right::Reports, filter);
}

} // namespace qrt::client
