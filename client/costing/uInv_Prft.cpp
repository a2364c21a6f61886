/*
 * Shows profitability by goods and category as a tree, with stock figures beside order figures,
 * and opens the detail of a single item. LoadPrft is the central path: it sets the business,
 * prepares the goods list, reads the rows and rebuilds the tree, and Reread wraps it to keep the
 * user's place. The calculated fields feed both the columns and the row colours. The column
 * choices and the non-zero flag are restored in the constructor and saved in the destructor.
 */
#include "uInv_Prft.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ObjKind.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uCAPrfLoss_Det.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Serves as the window's object name and as the registry section of the non-zero flag; a changed
// value would no longer find the flag saved before.
const QString kRegName = QStringLiteral("Inv_Prft");

// An empty sum or a quantity of 0 gives an empty average, which also avoids a division by zero. A
// sum of 500 over a quantity of 20 gives 25.
QVariant perUnit(const RecordRef& r, const char16_t* sum)
{
    const double qty = r.asFloat(u"AmountOper2");
    if (qty == 0 || isNullish(r.value(sum)))
        return {};
    return r.asFloat(sum) / qty;
}

} // namespace

// Turnover is cost plus profit, and Delta is the stock profit minus the order profit: a cost of
// 800 with profits of 200 and 250 gives TotalS = 1000 and Delta = -50. Without an order profit
// Delta stays empty, which IsPrftRowMarked tells apart from 0. Both averages divide by the same
// AmountOper2, so they compare like with like.
void AddPrftFields(ClientDataSet& rows)
{
    rows.addCalculatedField({QStringLiteral("TotalS"), FieldType::Float},
        [](const RecordRef& r) { return QVariant(r.asFloat(u"InvSumm") + r.asFloat(u"RealWareProff")); });
    rows.addCalculatedField({QStringLiteral("Delta"), FieldType::Float}, [](const RecordRef& r) {
        if (isNullish(r.value(u"Prj_WareProff")))
            return QVariant();
        return QVariant(r.asFloat(u"RealWareProff") - r.asFloat(u"Prj_WareProff"));
    });
    rows.addCalculatedField(
        {QStringLiteral("AvgInv"), FieldType::Float}, [](const RecordRef& r) { return perUnit(r, u"InvSumm"); });
    rows.addCalculatedField(
        {QStringLiteral("AvgInv_Prj"), FieldType::Float}, [](const RecordRef& r) { return perUnit(r, u"Prj_Inv"); });
}

// Relies on the Delta field of AddPrftFields. An empty Delta is marked just like a negative one; 0
// is not.
bool IsPrftRowMarked(const RecordRef& row)
{
    const QVariant delta = row.value(u"Delta");
    return isNullish(delta) || valueAsFloat(delta) < 0;
}

TInv_Prft::TInv_Prft()
    : TReportWindow(QStringLiteral("TInv_Prft"), QStringLiteral("Рентабельность по отгрузкам и заказам"))
{
    setObjectName(kRegName);
    resize(1100, 650);
    cdsPrft.setSource(ServerProviders());
    cdsPrft.setProviderName(QStringLiteral("dsWPrft"));
    AddPrftFields(cdsPrft);
    dtFrom->setDate(dtTo->date().addDays(-30));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    btReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btReread->setObjectName(QStringLiteral("btReread"));
    cbOnlyNotZerro = new QCheckBox(QStringLiteral("Только ненулевые"), this);
    cbOnlyNotZerro->setObjectName(QStringLiteral("cbOnlyNotZerro"));
    cbOnlyNotZerro->setChecked(true);
    const QVariant notZero = LoadRegValue(QString::fromLatin1(kRegRoot) + kRegName, QStringLiteral("OnlyNotZerro"));
    // The box stays checked, as set above, until a value has been saved.
    if (!isNullish(notZero))
        cbOnlyNotZerro->setChecked(valueAsInteger(notZero) != 0);
    btSettings = new QToolButton(this);
    btSettings->setObjectName(QStringLiteral("btSettings"));
    btSettings->setText(QStringLiteral("Настройки"));
    btSettings->setPopupMode(QToolButton::InstantPopup);
    pmSett = new QMenu(btSettings);
    pmSett->setObjectName(QStringLiteral("pmSett"));
    const auto item = [this](const char* name, const char* caption) {
        QAction* a = pmSett->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        return a;
    };
    aAvg = item("aAvg", "Средняя себестоимость");
    aInv = item("aInv", "Сумма себестоимостей");
    aProff = item("aProff", "Прибыль");
    aRent = item("aRent", "Рентабельность");
    btSettings->setMenu(pmSett);
    // The items must exist and carry their names by now, and their toggled signals are not
    // connected yet, so restoring them does not call ApplySettings once per item.
    LoadMenuChecks(pmSett, regKey(QStringLiteral("pmSett")));

    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(makePeriodRow(QStringLiteral("Дата c"), QStringLiteral("по")));
    top->addWidget(btReread);
    top->addWidget(cbOnlyNotZerro);
    top->addWidget(btSettings);
    top->addStretch();
    mainLayout()->addLayout(top);

    auto* goods = new QGroupBox(QStringLiteral("Товары/категории"), this);
    goods->setObjectName(QStringLiteral("gbGoods"));
    fObjList = MakeObjList(goods);
    auto* goodsLayout = new QVBoxLayout(goods);
    goodsLayout->addWidget(fObjList->frame());
    goods->setMaximumHeight(140);
    mainLayout()->addWidget(goods);

    tree = new TDataTree(this);
    tree->setObjectName(QStringLiteral("tree"));
    tree->bind(
        &cdsPrft, QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Goods"));
    const QString fmt = QStringLiteral("0.00");
    // The number after each title picks the heading above the column: 0 is the blank one, 1 the
    // stock figures and 2 the order figures. ApplySettings finds columns by these field names, so
    // a renamed field has to change there too.
    tree->setDataColumns({{QString()}, {QStringLiteral("По складу")}, {QStringLiteral("По заказам")}},
        {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
            {QStringLiteral("TotalS"), QStringLiteral("Оборот"), 0, true, fmt},
            {QStringLiteral("Delta"), QStringLiteral("Разница"), 0, true, fmt},
            {QStringLiteral("AmountOper2"), QStringLiteral("Кол-во"), 0, true, fmt},
            {QStringLiteral("AvgInv"), QStringLiteral("Ср. с/с"), 1, true, fmt},
            {QStringLiteral("InvSumm"), QStringLiteral("Сумма себест."), 1, true, fmt},
            {QStringLiteral("RealWareProff"), QStringLiteral("Прибыль"), 1, true, fmt},
            {QStringLiteral("Rent"), QStringLiteral("Рентаб (%)"), 1, true, fmt},
            {QStringLiteral("AvgInv_Prj"), QStringLiteral("Ср. с/с"), 2, true, fmt},
            {QStringLiteral("Prj_Inv"), QStringLiteral("Сумма себест."), 2, true, fmt},
            {QStringLiteral("Prj_WareProff"), QStringLiteral("Прибыль"), 2, true, fmt},
            {QStringLiteral("Prj_Rent"), QStringLiteral("Рентаб (%)"), 2, true, fmt}});
    tree->rowColour = [](const RecordRef& r, bool top) {
        // Tested first, so a top-level row with an empty or negative Delta is red and does not get
        // the top-level colour.
        if (IsPrftRowMarked(r))
            return QColor(Qt::red);
        return top ? QColor(0, 215, 215) : QColor();
    };
    // A row without id_Goods gets the other image; the same test keeps the detail action disabled
    // for it.
    tree->rowImage = [](const RecordRef& r, bool) { return isNullish(r.value(u"id_Goods")) ? 3 : 0; };
    mainLayout()->addWidget(tree, 1);

    aDetail = new QAction(QStringLiteral("Детализация"), this);
    aDetail->setObjectName(QStringLiteral("aDetail"));
    auto* aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    tree->addMenuActions({aDetail}, true);
    tree->popupMenu()->insertAction(tree->aExportBranch, aExcel);

    auto* bottom = new QHBoxLayout;
    btPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btPreview->setObjectName(QStringLiteral("btPreview"));
    btExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btExcel->setObjectName(QStringLiteral("btExcel"));
    bottom->addWidget(btPreview);
    bottom->addWidget(btExcel);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    // Shared by the button and the menu item. The business name is read at the click, so it
    // follows the selector.
    const auto exportAll = [this] { tree->exportAll(fBsnSelector1->GetBsnName()); };
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { chooseGoodsOf(id); }); });
    connect(btReread, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reread(); }); });
    connect(aDetail, &QAction::triggered, this, [this] { ActionGuard::run([this] { ShowDetail(); }); });
    connect(btExcel, &QPushButton::clicked, this, [exportAll] { ActionGuard::run(exportAll); });
    connect(aExcel, &QAction::triggered, this, [exportAll] { ActionGuard::run(exportAll); });
    // Removes the handlers this action already has, so that a click runs just the export connected
    // next. It has to come before that connect, or it would remove the new handler as well.
    disconnect(tree->aExportBranch, &QAction::triggered, nullptr, nullptr);
    connect(tree->aExportBranch, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { tree->exportBranch(fBsnSelector1->GetBsnName()); }); });
    // The print preview of the tree the window holds.
    connect(btPreview, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            tree->preview(windowTitle() + u' ' + fBsnSelector1->GetBsnName() + u'('
                    + formatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), dtTo->date().startOfDay()) + u')',
                true);
        });
    });
    // Called on a change of node and again when the menu opens, so the action's state fits the
    // current row at the moment it is offered.
    const auto updateDetail
        = [this] { aDetail->setEnabled(!isNullish(tree->currentValue(QStringLiteral("id_Goods")))); };
    connect(tree, &TDataTree::nodeChanged, this, updateDetail);
    connect(tree->popupMenu(), &QMenu::aboutToShow, this, updateDetail);
    updateDetail();
    // The column pairs follow the items restored above and every later click.
    ApplySettings();
    for (QAction* a : {aAvg, aInv, aProff, aRent})
        connect(a, &QAction::toggled, this, [this] { ApplySettings(); });
}

// The menu and the check box are child objects, still alive while this body runs. The flag is
// stored as 1 or 0, which the constructor reads back as "not 0".
TInv_Prft::~TInv_Prft()
{
    SaveMenuChecks(pmSett, regKey(QStringLiteral("pmSett")));
    SaveRegValue(qint64(cbOnlyNotZerro->isChecked() ? 1 : 0), QString::fromLatin1(kRegRoot) + kRegName,
        QStringLiteral("OnlyNotZerro"));
}

// One menu item switches a stock column and its order counterpart together, so the two halves of
// the table keep matching columns.
void TInv_Prft::ApplySettings()
{
    const struct {
        QAction* item;
        const char* fields[2];
    } pairs[] = {{aAvg, {"AvgInv", "AvgInv_Prj"}}, {aInv, {"InvSumm", "Prj_Inv"}},
        {aProff, {"RealWareProff", "Prj_WareProff"}}, {aRent, {"Rent", "Prj_Rent"}}};
    for (const auto& p : pairs)
        for (const char* field : p.fields)
            tree->setColumnVisible(tree->columnOf(QString::fromLatin1(field)), p.item->isChecked());
}

void TInv_Prft::chooseGoodsOf(const QVariant& business)
{
    fObjList->InitObjList(ObjKinds{ObjKind::Goods, ObjKind::GoodsCategory}, business, -1, false);
}

// Turns "no business" into -1, the value for which LoadPrft leaves the data set closed.
int TInv_Prft::shownBusiness() const
{
    const QVariant bsn = fBsnSelector1->GetBsnID();
    return isNullish(bsn) ? -1 : int(valueAsInteger(bsn));
}

// The order matters: the goods list is set up for the business before the chosen ids are taken
// from it as parameters. The period and the non-zero flag come from the window's own controls at
// the moment of the call.
void TInv_Prft::LoadPrft(const QVariant& business)
{
    fBsnSelector1->SetBsnID(business);
    chooseGoodsOf(business);
    WaitCursor wait;
    try {
        cdsPrft.close();
        cdsPrft.setParam(u"@IDGoodsList", fObjList->GetObjIDList(int(ObjKind::Goods)));
        cdsPrft.setParam(u"@IDGoodsGroupList", fObjList->GetObjIDList(int(ObjKind::GoodsCategory)));
        cdsPrft.setParam(u"@id_business", business);
        cdsPrft.setParam(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
        cdsPrft.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
        // No operation is singled out. ShowDetail reads this parameter back, so a value set here
        // reaches the detail as well.
        cdsPrft.setParam(u"@id_Oper", QVariant());
        cdsPrft.setParam(u"@OnlyNotZerro", cbOnlyNotZerro->isChecked());
        // Without a business the set stays closed, and the rebuild below leaves the tree without
        // rows.
        if (!isNullish(business) && valueAsInteger(business) != -1)
            cdsPrft.open();
    } catch (...) {
        // The rows went with the close, so the tree is rebuilt on failure too and does not go on
        // showing nodes of the earlier read.
        tree->rebuild();
        throw;
    }
    tree->rebuild();
    if (tree->topLevelCount() > 0)
        tree->collapseToFirst(true);
}

// The place in the tree is noted before the load, since the rebuild replaces the nodes, and is
// looked up again by goods and category id. Afterwards the current row is the same item, or none
// if it is no longer there.
void TInv_Prft::Reread()
{
    const TreeSpot spot = tree->spot(QStringLiteral("id_Goods"), QStringLiteral("id_Ctg_Goods"));
    // Holds back nodeChanged while the nodes are replaced, and until the method ends. The slot
    // that updates the detail action is therefore not called, which is why relocate sets that
    // action itself.
    const QSignalBlocker quiet(tree);
    const auto relocate = [this, spot] {
        if (!tree->locate(spot, QStringLiteral("id_Goods"), QStringLiteral("id_Ctg_Goods")))
            tree->setCurrent({});
        aDetail->setEnabled(!isNullish(tree->currentValue(QStringLiteral("id_Goods"))));
    };
    try {
        LoadPrft(shownBusiness());
    } catch (...) {
        // Needed on failure as well: otherwise the detail action could stay enabled for a row that
        // is gone.
        relocate();
        throw;
    }
    relocate();
}

// The detail covers the window's period, so that its lines add up to the row.
void TInv_Prft::ShowDetail()
{
    const QVariant goods = tree->currentValue(QStringLiteral("id_Goods"));
    // Rows without a goods id have no detail to show.
    if (isNullish(goods))
        return;
    TPL_DetailData d;
    InitPLDetailData(d);
    d.id_business = shownBusiness();
    // Before the first load the parameter may not exist yet, and null is passed instead.
    d.id_Oper = cdsPrft.hasParam(u"@id_Oper") ? cdsPrft.paramValue(u"@id_Oper") : QVariant();
    d.id_Goods = goods;
    d.DateFrom = DayBound(dtFrom->date().startOfDay(), false);
    d.Date = DayBound(dtTo->date().startOfDay(), true);
    ShowCAPrfLoss_Det(
        windowTitle() + QStringLiteral(" - ") + tree->currentValue(QStringLiteral("Name")).toString(), d, true);
}

void ShowInvPrft(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    TReportWindow::Open<TInv_Prft>(0, p);
}

} // namespace qrt::client
