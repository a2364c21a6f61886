/*
 * Runs the order costing window: loads an order's header and materials, computes planned and
 * actual cost per production site, and saves the result through the server. The datasets cdsPP
 * (one header record) and cdsWare (material rows) hold the stored data, while m_plan and m_fact
 * hold the calculation. LoadOrder must run before any calculation because it creates both objects.
 * Typed header values reach cdsPP through controlsToHeader, which the calculations and SaveOrder
 * call first. A visa is a full save followed by a server stamp, and applyState derives what may be
 * edited from the two visa dates and one right.
 */
#include "uInvMain.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "DataSetModel.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ObjKind.h"
#include "RegistrySettings.h"
#include "ReportGrid.h"
#include "ReportGridTools.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"
#include "frKomp.h"
#include "uDM.h"
#include "uInvDet.h"
#include "uInvTables.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace qrt::client {

namespace {

// Base of the settings keys. The tables, grids and splitter append a suffix directly to it, so
// saveLayout and loadLayout must use the same suffixes.
const QString kKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TInvMain");
const QColor kGrey(243, 242, 241);
const QColor kGreen(223, 255, 223);

// The stored fields of a site in the header: work, set-up and cliche hours
// (days), rate, output, raw total, average expenses, planned raw materials.
struct SiteFields {
    // Field names of the header record, used for reading in loadStoredFact and for writing in
    // SaveOrder. raw1 is written only by a full save, from the plan object.
    const char *time, *tuning, *delta, *price, *amount, *raw2, *stat, *raw1;
};
// Row k belongs to LineAt(k) of a TInvObj, so the order of the rows matters. The loops over this
// table run to TInvObj::Count, which must not exceed the four rows here.
const SiteFields kSiteFields[4] = {
    {"Time_Form_Time", "Time_Form_Tuning", "Time_FormDelta", "Time_FormPrice", "Raw_FormAmount", "Raw_Form2",
        "Raw_FormPriceStat", "Raw_Form1"},
    {"Time_Print_Time", "Time_Print_Tuning", "Time_PrintDelta", "Time_PrintPrice", "Raw_PrintAmount", "Raw_Print2",
        "Raw_PrintPriceStat", "Raw_Print1"},
    {"Time_Lam_Time", "Time_Lam_Tuning", "Time_LamDelta", "Time_LamPrice", "Raw_LamAmount", "Raw_Lam2",
        "Raw_LamPriceStat", "Raw_Lam1"},
    {"Time_Rez_Time", "Time_Rez_Tuning", "Time_RezDelta", "Time_RezPrice", "Raw_RezAmount", "Raw_Rez2",
        "Raw_RezPriceStat", "Raw_Rez1"},
};

QString f(const char* name)
{
    return QString::fromLatin1(name);
}

// Keeps "no value" apart from 0: a Null field becomes an empty Var, a stored 0 stays 0. qv() is
// the way back.
Var varOf(const QVariant& v)
{
    if (isNullish(v))
        return std::nullopt;
    return valueAsFloat(v);
}

QVariant qv(const Var& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Days since 30.12.1899 of a stored duration.
double daysOf(const QVariant& v)
{
    if (isNullish(v))
        return 0;
    const QDateTime dt = v.toDateTime();
    // The time of day is added as a fraction of a day: 31.12.1899 12:00 gives 1 + 0.5 = 1.5.
    // durationOf() builds the same form, so a saved duration reads back to the millisecond.
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Turns hours into a date-time counted from 30.12.1899: 36 hours are 1.5 days, stored as
// 31.12.1899 12:00. Rounding down keeps the time part positive for negative input too: -6 hours
// are -0.25 days, stored as 29.12.1899 18:00, which daysOf() reads as -1 + 0.75.
QVariant durationOf(double hours)
{
    const double days = hours / 24;
    const double whole = std::floor(days);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(whole)), QTime(0, 0))
        .addMSecs(qint64(std::llround((days - whole) * 86400000.0)));
}

// A number typed with "," or ".", Null when empty or unreadable.
QVariant typedNumber(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

// Writes up to 15 significant digits with a point and no grouping, so typedNumber() can read the
// text back when the header controls are copied into the record.
QString numberText(const QVariant& v)
{
    return isNullish(v) ? QString() : QString::number(valueAsFloat(v), 'g', 15);
}

// Builds a grid column. Text columns pass a null format so that no number format is set, and the
// optional footer sums the column's own field in the same format as its cells.
GridColumn column(
    const char* field, const char* title, bool readOnly = true, const char* format = "#,##0.00", bool footer = false)
{
    GridColumn c;
    c.field = f(field);
    c.title = QString::fromUtf8(title);
    c.readOnly = readOnly;
    if (format)
        c.displayFormat = QString::fromLatin1(format);
    if (footer)
        c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, c.displayFormat)};
    return c;
}

// Column widths of a cost table ("Column_" + index), under the key.
void saveTableWidths(const QTableWidget* grid, const QString& key)
{
    RegKey reg(key);
    for (int c = 0; c < grid->columnCount(); ++c)
        reg.setInteger(QStringLiteral("Column_%1").arg(c), grid->columnWidth(c));
}

// Restores the widths stored by saveTableWidths(). A missing key, a missing value or a width of 0
// or less leaves the current width, so a column cannot come back collapsed.
void loadTableWidths(QTableWidget* grid, const QString& key)
{
    const RegKey reg(key);
    if (!reg.exists())
        return;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (const QVariant w = reg.value(QStringLiteral("Column_%1").arg(c)); !isNullish(w) && w.toLongLong() > 0)
            grid->setColumnWidth(c, int(w.toLongLong()));
}

// Creates an empty read-only cost table. Its columns are a blank one, the parameter name, one per
// site and the total, which makes TInvObj::Count + 3; drawTable() relies on this layout.
QTableWidget* costTable(const char* name, QWidget* parent)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnCount(TInvObj::Count + 3);
    grid->setColumnWidth(1, 330);
    return grid;
}

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// Builds the window without loading an order. A batch window is never shown and neither loads nor
// saves its layout. The datasets come first because the tab builders attach grids to them, and the
// outer layout comes before buildHeader(), which adds its grid to layout().
TInvMain::TInvMain(bool batch)
    : QWidget(nullptr, Qt::Window)
    , m_batch(batch)
{
    setObjectName(QStringLiteral("TInvMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Заказ"));
    resize(1000, 680);
    m_settings = InvSettings::read();
    const auto dataSet = [this](const char* provider) {
        auto* ds = new ClientDataSet(this);
        ds->setSource(ServerProviders());
        ds->setProviderName(f(provider));
        return ds;
    };
    // cdsBuh and cdsProduced share one provider but are separate datasets, so the report tab can
    // show two result modes at the same time.
    cdsPP = dataSet("dsPP");
    cdsWare = dataSet("dsInvWare");
    cdsIssues = dataSet("dsInvWare2");
    cdsBuh = dataSet("dsBuh");
    cdsProduced = dataSet("dsBuh");
    addMaterialFields();

    auto* layout = new QVBoxLayout(this);
    buildHeader();
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pcMain"));
    buildMaterialsTab();
    buildPlanTab();
    buildFactTab();
    mmComment = new QPlainTextEdit(this);
    mmComment->setObjectName(QStringLiteral("mmComment"));
    tabs->addTab(mmComment, QStringLiteral("Комментарий"));
    // The report tab must stay the last one: applyState() shows or hides it by its position,
    // tabs->count() - 1.
    buildReportTab();
    layout->addWidget(tabs, 1);
    auto* bottom = new QHBoxLayout;
    btVisa = new QToolButton(this);
    btVisa->setObjectName(QStringLiteral("btVisa"));
    btVisa->setText(QStringLiteral("Завизировать"));
    btVisa->setPopupMode(QToolButton::InstantPopup);
    auto* visaMenu = new QMenu(btVisa);
    aVisaPlan = visaMenu->addAction(QStringLiteral("Завизировать план"));
    aVisaFact = visaMenu->addAction(QStringLiteral("Завизировать факт"));
    btVisa->setMenu(visaMenu);
    btOk = button("OK", "btOk", this);
    btCancel = button("Отмена", "btCancel", this);
    bottom->addWidget(btVisa);
    bottom->addStretch(1);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    layout->addLayout(bottom);

    connect(aVisaPlan, &QAction::triggered, this, [this] { ActionGuard::run([this] { visaPlan(); }); });
    connect(aVisaFact, &QAction::triggered, this, [this] { ActionGuard::run([this] { visaFact(); }); });
    connect(btOk, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QWidget::close);
    // Opening the plan tab recalculates it, so the table reflects materials edited on the first
    // tab. The page is recognised as the parent of sgPlan, so sgPlan must stay a direct child of
    // its tab page. The connection is made after all tabs exist, since adding the first tab
    // already changes the current index.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (tabs->widget(index) == sgPlan->parentWidget())
            ActionGuard::run([this] { CalcPlan(); });
    });
}

TInvMain::~TInvMain() = default;

void TInvMain::closeEvent(QCloseEvent* e)
{
    // A batch window never loaded the user's layout, so saving here would overwrite the stored one
    // with defaults.
    if (!m_batch)
        saveLayout();
    QWidget::closeEvent(e);
}

// The window's position, the cost tables' column widths, the material grid
// (every column visible), the consumption grids and their splitter.
void TInvMain::loadLayout()
{
    LoadFormPos(this, kKey);
    loadTableWidths(sgFact, kKey);
    loadTableWidths(sgPlan, kKey + QStringLiteral("ppp"));
    LoadGridEhLayout(dbgWare, kKey + QStringLiteral("www"));
    LoadGridEhLayout(dbgProduced, kKey + QStringLiteral("dbgBGP"));
    LoadGridEhLayout(dbgBuh, kKey + QStringLiteral("dbgB"));
    LoadSplitterPos(m_split, kKey + QStringLiteral("Splitter"));
}

void TInvMain::saveLayout()
{
    try {
        SaveFormPos(this, kKey);
        saveTableWidths(sgFact, kKey);
        saveTableWidths(sgPlan, kKey + QStringLiteral("ppp"));
        // applyFilter() hides the plan or fact columns for a passing view. They are made visible
        // before saving, otherwise the next window would open with columns missing.
        QList<GridColumn> columns = dbgWare->model()->columns();
        for (GridColumn& c : columns)
            c.visible = true;
        dbgWare->setColumns(columns);
        SaveGridEhLayout(dbgWare, kKey + QStringLiteral("www"));
        SaveGridEhLayout(dbgProduced, kKey + QStringLiteral("dbgBGP"));
        SaveGridEhLayout(dbgBuh, kKey + QStringLiteral("dbgB"));
        SaveSplitterPos(m_split, kKey + QStringLiteral("Splitter"));
    } catch (const std::exception&) {
        // A settings store that cannot be written keeps the window closing.
    }
}

// Creates the header controls and places them in a grid under the window's vertical layout.
// Pressing Enter in an edit copies the whole header into cdsPP at once; other typed changes wait
// until the next calculation or save.
void TInvMain::buildHeader()
{
    auto* grid = new QGridLayout;
    const auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(f(name));
        connect(e, &QLineEdit::returnPressed, this, [this] { controlsToHeader(); });
        return e;
    };
    edPrjNum = edit("edPrjNum");
    edDate = new QDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    edDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The minimum date stands for "no date" and is shown as a blank. headerToControls() sets it
    // for a Null date, controlsToHeader() turns it back into Null, and checkOrderInput() refuses
    // it.
    edDate->setSpecialValueText(QStringLiteral(" "));
    edDate->setMinimumDate(QDate(1900, 1, 1));
    edName = edit("edName");
    edAmount1 = edit("edAmount1");
    edAmount2 = edit("edAmount2");
    edOwnName = edit("edOwnName");
    edOwnName->setReadOnly(true);
    edKomposit = edit("edKomposit");
    edFIO = edit("edFIO");
    edFIO->setReadOnly(true);
    edFIOFFF = edit("edFIOFFF");
    edFIOFFF->setReadOnly(true);
    cbLine = new QComboBox(this);
    cbLine->setObjectName(QStringLiteral("cbLine"));
    cbLine->addItems({QStringLiteral("Неопр"), QStringLiteral("Старая"), QStringLiteral("Новая")});
    // fKomp takes the same grid cells as edKomposit, so only one of them may be visible.
    // LoadOrder() swaps them for a new order.
    fKomp = new TfKomp(this);
    fKomp->setVisible(false);
    auto* pickOwner = new QToolButton(this);
    pickOwner->setObjectName(QStringLiteral("btOwner"));
    pickOwner->setText(QStringLiteral("..."));
    connect(pickOwner, &QToolButton::clicked, this, [this] {
        ActionGuard::run([this] {
            QVariant id(-1);
            QString name;
            if (!WindowCatalogue::instance().pick(ObjKind::Repr, this, m_settings.lineBsn, id, name))
                return;
            ClientDataSet repr;
            // The pick returns only an id and a name. The counterparty's name needs this second
            // read, and CustomerText() joins the two for display.
            repr.setSource(ServerProviders());
            repr.setProviderName(QStringLiteral("dsReprProp"));
            repr.setParam(u"@id_Repr", id);
            repr.open();
            edOwnName->setText(CustomerText(name, repr.isEmpty() ? QString() : repr.asString(u"CAName")));
            controlsToHeader();
        });
    });
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    grid->addWidget(label("Заказ"), 0, 0);
    grid->addWidget(edPrjNum, 0, 1);
    grid->addWidget(label("Дата"), 0, 2);
    grid->addWidget(edDate, 0, 3);
    grid->addWidget(label("Линия"), 0, 4);
    grid->addWidget(cbLine, 0, 5);
    grid->addWidget(label("Название"), 1, 0);
    grid->addWidget(edName, 1, 1, 1, 3);
    grid->addWidget(label("Заказчик"), 1, 4);
    auto* owner = new QHBoxLayout;
    owner->addWidget(edOwnName, 1);
    owner->addWidget(pickOwner);
    grid->addLayout(owner, 1, 5);
    grid->addWidget(label("Количество план."), 2, 0);
    grid->addWidget(edAmount1, 2, 1);
    grid->addWidget(label("Количество факт."), 2, 2);
    grid->addWidget(edAmount2, 2, 3);
    grid->addWidget(label("Композиция"), 3, 0);
    grid->addWidget(edKomposit, 3, 1, 1, 5);
    grid->addWidget(fKomp, 3, 1, 1, 5);
    grid->addWidget(label("Проверил план"), 4, 0);
    grid->addWidget(edFIO, 4, 1);
    grid->addWidget(label("Проверил факт"), 4, 2);
    grid->addWidget(edFIOFFF, 4, 3);
    static_cast<QVBoxLayout*>(layout())->addLayout(grid);
}

// Adds the calculated columns of the material rows. They are worked out from the stored fields of
// the same row, so an edited plan quantity or price changes the sums without a server call.
void TInvMain::addMaterialFields()
{
    const auto flt = [](const char* name) { return FieldDef{f(name), FieldType::Float}; };
    // A row counts as a product when PLLid_Goods is filled. PickMaterial() fills it only for goods
    // of the plate category, and materials() passes the same test on to the calculations.
    const auto product = [](const RecordRef& r) { return !isNullish(r.value(u"PLLid_Goods")); };
    // The plan sum stays Null until both quantity and price are present, so a half-filled row
    // shows an empty cell and not 0.
    const auto planSum = [](const RecordRef& r) -> QVariant {
        if (isNullish(r.value(u"AmountPlan")) || isNullish(r.value(u"PricePlan")))
            return {};
        return r.asFloat(u"AmountPlan") * r.asFloat(u"PricePlan");
    };
    cdsWare->addCalculatedField(FieldDef{QStringLiteral("FPP"), FieldType::Boolean},
        [product](const RecordRef& r) -> QVariant { return product(r); });
    cdsWare->addCalculatedField(flt("SummOper2"), planSum);
    // Plan minus fact, so overspending is negative: 10 planned at 5 against an actual sum of 60
    // gives 50 - 60 = -10.
    cdsWare->addCalculatedField(flt("Delta"),
        [planSum](const RecordRef& r) -> QVariant { return valueAsFloat(planSum(r)) - r.asFloat(u"Summ"); });
    // Without a quantity there is nothing to divide by, and the row's sum itself is returned as
    // the price. With a sum of 60 and a quantity of 12 the result is 5.
    cdsWare->addCalculatedField(flt("PriceAvg"), [](const RecordRef& r) -> QVariant {
        const double amount = r.asFloat(u"Amount");
        return amount != 0 ? QVariant(r.asFloat(u"Summ") / amount) : r.value(u"Summ");
    });
    // This field and the next three repeat a value for product rows only and are Null elsewhere,
    // so a sum over one of them covers just the products.
    cdsWare->addCalculatedField(flt("PPPPrice"),
        [product](const RecordRef& r) -> QVariant { return product(r) ? r.value(u"Summ") : QVariant(); });
    cdsWare->addCalculatedField(
        flt("PPPPricePlan"), [product, planSum](const RecordRef& r) { return product(r) ? planSum(r) : QVariant(); });
    cdsWare->addCalculatedField(flt("K_AmountPlan"),
        [product](const RecordRef& r) -> QVariant { return product(r) ? r.value(u"AmountPlan") : QVariant(); });
    cdsWare->addCalculatedField(flt("K_Amount"),
        [product](const RecordRef& r) -> QVariant { return product(r) ? r.value(u"Amount") : QVariant(); });
}

// Creates the material grid with its site and plan/fact filters. cbSite has only the "all" entry
// here; LoadOrder() appends one entry per site.
void TInvMain::buildMaterialsTab()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    btAddWare = button("Добавить товар", "btAddWare", page);
    btDelWare = button("Убрать товар", "btDelWare", page);
    btClearWare = button("Очистить", "btClearWare", page);
    btReadWare = button("Прочитать сырье", "btReadWare", page);
    cbSite = new QComboBox(page);
    cbSite->setObjectName(QStringLiteral("cbSite"));
    // The item data is the unit number that applyFilter() compares with id_Manufact. 0 means no
    // restriction, and PickMaterial() refuses to add a row while it is selected.
    cbSite->addItem(QStringLiteral("Все участки..."), 0);
    cbPlanFact = new QComboBox(page);
    cbPlanFact->setObjectName(QStringLiteral("cbPlanFact"));
    cbPlanFact->addItems({QStringLiteral("Показывать все"), QStringLiteral("Показывать только план"),
        QStringLiteral("Показывать только факт")});
    auto* detail = new QToolButton(page);
    detail->setObjectName(QStringLiteral("btWareDetail"));
    detail->setText(QStringLiteral("Детализация"));
    detail->setPopupMode(QToolButton::InstantPopup);
    mnWareDetail = new QMenu(detail);
    detail->setMenu(mnWareDetail);
    auto* excel = button("В Excel", "btWareExcel", page);
    bar->addWidget(new QLabel(QStringLiteral("Участок"), page));
    bar->addWidget(cbSite);
    bar->addWidget(cbPlanFact);
    bar->addWidget(btAddWare);
    bar->addWidget(btDelWare);
    bar->addWidget(btClearWare);
    bar->addWidget(btReadWare);
    bar->addWidget(detail);
    bar->addWidget(excel);
    bar->addStretch(1);
    v->addLayout(bar);
    dbgWare = new DataGrid(page);
    dbgWare->setObjectName(QStringLiteral("dbgWare"));
    dbgWare->setMultiSelect(true);
    dbgWare->setDataSet(cdsWare);
    GridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.readOnly = true;
    numb.width = 40;
    numb.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    // The group prefix before "|" in a title is more than a caption: applyFilter() shows and hides
    // columns by it, and applyState() locks the plan group by it. A renamed group must be changed
    // in all three places.
    dbgWare->setColumns({numb, column("FPP", "ФПП", true, nullptr), column("GName", "Наименование", true, nullptr),
        column("MSName", "План|Ед. изм", true, nullptr), column("AmountPlan", "План|Кол-во", false, "#,##0.00", true),
        column("PricePlan", "План|Цена", false), column("SummOper2", "План|Сумма", true, "#,##0.00", true),
        column("Amount", "Факт|Кол-во", true, "#,##0.00", true), column("PriceAvg", "Факт|Ср. цена", true, "0.00"),
        column("Summ", "Факт|Сумма", true, "#,##0.00", true), column("Delta", "Разница", true, "0.00", true),
        column("MNName", "Участок", true, nullptr)});
    dbgWare->setFooterVisible(true);
    dbgWare->setCellStyleHook([this](const CellInfo& cell, CellStyle& style) {
        const RecordRef& r = cell.record;
        // The absolute value is taken so that a negative planned quantity also counts as planned.
        // Below 0.005 the quantity counts as none and the row is drawn grey.
        const double plan = std::fabs(r.asFloat(u"AmountPlan"));
        const double summ = r.asFloat(u"Summ");
        const double planSum = r.asFloat(u"AmountPlan") * r.asFloat(u"PricePlan");
        // Marks planned rows whose actual sum differs from the plan. With 10 planned at 5, a sum
        // of 60 is bold red and 40 is bold dark green. A sum of 0 is bold only, since nothing has
        // been spent yet.
        if (plan > 0.005 && std::fabs(planSum - summ) > 0.005) {
            QFont bold = dbgWare->font();
            bold.setBold(true);
            style.font = bold;
            if (summ != 0)
                style.foreground = summ > planSum ? QColor(Qt::red) : QColor(Qt::darkGreen);
        } else if (plan < 0.005) {
            style.foreground = QColor(128, 128, 128);
        }
    });
    v->addWidget(dbgWare, 1);
    tabs->addTab(page, QStringLiteral("Сырьевые затраты"));

    connect(btAddWare, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { PickMaterial(true); }); });
    connect(btDelWare, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { removeWare(); }); });
    connect(btClearWare, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { clearWare(); }); });
    connect(btReadWare, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { ReadMaterials(); }); });
    connect(cbSite, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(cbPlanFact, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(excel, &QPushButton::clicked, this, [this] {
        ActionGuard::run(
            [this] { GridEhToExcel(*dbgWare, QStringLiteral("Сырьевые затраты, заказ №") + orderNumberText()); });
    });
}

void TInvMain::buildPlanTab()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    sgPlan = costTable("sgPlan", page);
    v->addWidget(sgPlan, 1);
    auto* bar = new QHBoxLayout;
    btCalcPlan = button("Пересчитать", "btCalcPlan", page);
    auto* excel = button("В Excel", "btPlanExcel", page);
    bar->addWidget(btCalcPlan);
    bar->addWidget(excel);
    bar->addStretch(1);
    v->addLayout(bar);
    tabs->addTab(page, QStringLiteral("Предварительная себестоимость"));
    connect(btCalcPlan, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { CalcPlan(); }); });
    connect(excel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { exportTable(sgPlan); }); });
}

void TInvMain::buildFactTab()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    sgFact = costTable("sgFact", page);
    v->addWidget(sgFact, 1);
    auto* bar = new QHBoxLayout;
    btCalcFact = button("Затраты", "btCalcFact", page);
    auto* excel = button("В Excel", "btFactExcel", page);
    auto* detail = new QToolButton(page);
    detail->setObjectName(QStringLiteral("btFactDetail"));
    detail->setText(QStringLiteral("Детализация"));
    detail->setPopupMode(QToolButton::InstantPopup);
    mnFactDetail = new QMenu(detail);
    detail->setMenu(mnFactDetail);
    auto* rates = button("Обновить тарифы", "btRates", page);
    bar->addWidget(btCalcFact);
    bar->addWidget(excel);
    bar->addWidget(detail);
    bar->addWidget(rates);
    bar->addStretch(1);
    v->addLayout(bar);
    tabs->addTab(page, QStringLiteral("Фактическая себестоимость"));
    connect(btCalcFact, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { CalcFact(); }); });
    connect(excel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { exportTable(sgFact); }); });
    connect(rates, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            // The server numbers sites from 1 while LineAt() counts from 0. Argument 3 returns the
            // hourly rate and replaces the one kept from the stored order; a Null rate leaves the
            // site without one. The fact is then recalculated with the new rates.
            for (int k = 1; k <= TInvObj::Count; ++k) {
                const auto r = CallServerFull(QStringLiteral("INV_LinesPrice"), {k, m_settings.lineBsn, {}, {}});
                m_fact->LineAt(k - 1).HourPrice = varOf(r.args.value(3));
            }
            CalcFact();
        });
    });
}

// Creates the report tab: produced goods above, raw material consumption below, and four read-only
// amounts. Nothing is loaded here; FillConsumption() fills it on request because it takes several
// server reads.
void TInvMain::buildReportTab()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsReport"));
    auto* v = new QVBoxLayout(page);
    auto* split = new QSplitter(Qt::Vertical, page);
    split->setObjectName(QStringLiteral("Splitter"));
    m_split = split;
    dbgProduced = new DataGrid(split);
    dbgProduced->setObjectName(QStringLiteral("dbgBGP"));
    dbgProduced->setReadOnly(true);
    dbgProduced->setDataSet(cdsProduced);
    dbgProduced->setColumns({column("GName", "Наименование", true, nullptr), column("MSName", "Ед. изм", true, nullptr),
        column("DateCreate", "Дата", true, "dd.mm.yyyy"), column("Amount", "Кол-во", true, "0.00", true)});
    dbgBuh = new DataGrid(split);
    dbgBuh->setObjectName(QStringLiteral("dbgB"));
    dbgBuh->setReadOnly(true);
    dbgBuh->setDataSet(cdsBuh);
    // This invisible column without a field holds the third position, the same one
    // exportConsumption() leaves blank in the raw material table.
    GridColumn hidden;
    hidden.visible = false;
    dbgBuh->setColumns({column("GName", "Наименование", true, nullptr), column("MSName", "Ед. изм", true, nullptr),
        hidden, column("Amount", "Кол-во", true, "0.00"), column("Summ", "Сумма", true, "0.00")});
    split->addWidget(dbgProduced);
    split->addWidget(dbgBuh);
    v->addWidget(split, 1);
    auto* form = new QFormLayout;
    const auto amount = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(f(name));
        e->setReadOnly(true);
        return e;
    };
    edKlSelf = amount("edKlSelf");
    edFilmSelf = amount("edFilmSelf");
    edKlPrice = amount("edKlPrice");
    edFilmPrice = amount("edFilmPrice");
    form->addRow(QStringLiteral("Себестоимость клише"), edKlSelf);
    form->addRow(QStringLiteral("Себестоимость пленки"), edFilmSelf);
    form->addRow(QStringLiteral("Стоимость клише"), edKlPrice);
    form->addRow(QStringLiteral("Стоимость пленки"), edFilmPrice);
    v->addLayout(form);
    auto* bar = new QHBoxLayout;
    auto* recalc = button("Пересчитать", "btBuhCalc", page);
    auto* excel = button("В Excel", "btBuhExcel", page);
    bar->addWidget(recalc);
    bar->addWidget(excel);
    bar->addStretch(1);
    v->addLayout(bar);
    tabs->addTab(page, QStringLiteral("Отчет"));
    connect(recalc, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { FillConsumption(); }); });
    connect(excel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { exportConsumption(); }); });
}

QString TInvMain::orderNumberText() const
{
    return edPrjNum->text().trimmed();
}

// The typed number of a new order, else Null (the server reads the stored one).
QVariant TInvMain::orderNumberParam() const
{
    // A saved order is identified by its id, so its number is not sent. Text that is not a whole
    // number, such as "12a", also gives Null.
    if (m_orderId >= 1 || orderNumberText().isEmpty())
        return {};
    bool ok = false;
    const int n = orderNumberText().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

// Copies the material rows into plain values for the cost functions, which then need no dataset.
// Null quantities and sums stay empty and do not become 0.
QList<InvMaterial> TInvMain::materials() const
{
    QList<InvMaterial> rows;
    cdsWare->forEachRow([&rows](const RecordRef& r) {
        rows << InvMaterial{int(r.asInteger(u"id_Manufact")), !isNullish(r.value(u"PLLid_Goods")),
            varOf(r.value(u"AmountPlan")), varOf(r.value(u"PricePlan")), varOf(r.value(u"Amount")),
            varOf(r.value(u"Summ"))};
    });
    return rows;
}

// Returns the issued materials read by the last CalcFact(). The list is empty while that dataset
// has not been opened.
QList<InvIssue> TInvMain::issues() const
{
    QList<InvIssue> rows;
    if (!cdsIssues->isActive())
        return rows;
    for (int i = 0; i < cdsIssues->recordCount(); ++i) {
        const RecordRef r = cdsIssues->recordAt(i);
        rows << InvIssue{int(r.asInteger(u"id_Goods")), int(r.asInteger(u"id_Manufact_Ext")),
            varOf(r.value(u"AmountOper")), r.asString(u"Name")};
    }
    return rows;
}

// Fills a fresh window with an order; an id below 0 means a new one, and with copy set, orderId
// names the order to copy from. Call it once per window, because the detail menus and the site
// list are appended to, not replaced. A site without a production line throws, and ShowInvMain()
// then destroys the window.
void TInvMain::LoadOrder(int orderId, QWidget* owner, bool copy)
{
    tabs->setCurrentIndex(0);
    m_orderId = orderId;
    m_owner = owner;
    // The markup and the site lines; a site without its line is an error.
    const auto makeObject = [this] {
        // Used twice, so that plan and fact get separate objects with the same starting markup,
        // lines and rates. Without a markup on the server the object keeps its own default.
        auto obj = std::make_unique<TInvObj>(m_settings.units);
        const QVariant markup = CallServer(QStringLiteral("GetINV_Form"), {m_settings.costBsn, -13});
        if (!isNullish(markup))
            obj->FNR_Delta = valueAsFloat(markup);
        for (int k = 1; k <= TInvObj::Count; ++k) {
            const auto r = CallServerFull(QStringLiteral("INV_LinesPrice"), {k, m_settings.lineBsn, {}, {}});
            if (isNullish(r.args.value(2)))
                throw UserError(
                    QStringLiteral("Не найдена производственная линия участка \"%1\"").arg(obj->LineAt(k - 1).Name));
            obj->LineAt(k - 1).LineId = r.args.value(2).toInt();
            obj->LineAt(k - 1).HourPrice = varOf(r.args.value(3));
        }
        return obj;
    };
    m_fact = makeObject();
    // Starts at 1, so the first site gets no entry in this menu. The detail window expects the
    // site number counted from 1, hence k + 1.
    for (int k = 1; k < TInvObj::Count; ++k) {
        const QString caption = m_fact->LineAt(k).Name;
        connect(mnFactDetail->addAction(caption), &QAction::triggered, this, [this, caption, k] {
            ActionGuard::run([this, caption, k] {
                WindowCatalogue::instance().services.showInvCalcDetail(
                    QStringLiteral("Детализация ") + QString(caption).remove(QLatin1Char('&')), orderNumberText(),
                    m_settings.lineBsn, k + 1);
            });
        });
    }
    mnFactDetail->addSeparator();
    connect(mnFactDetail->addAction(QStringLiteral("Полуфабрикаты и готовая продукция")), &QAction::triggered, this,
        [this] {
            ActionGuard::run(
                [this] { ShowInvDet(m_orderId, -1, QStringLiteral("Готовая продукция"), m_settings.costBsn); });
        });
    for (int k = 0; k < TInvObj::Count; ++k) {
        const QString caption = m_fact->LineAt(k).Name;
        // The first unit number of a site represents it both in the detail window and as the
        // filter value in cbSite.
        const int unit = m_fact->LineAt(k).ManufactIds[0];
        connect(mnWareDetail->addAction(caption), &QAction::triggered, this, [this, caption, unit] {
            ActionGuard::run([this, caption, unit] {
                ShowInvDet(m_orderId, unit, QStringLiteral("Детализация ") + QString(caption).remove(QLatin1Char('&')),
                    m_settings.costBsn);
            });
        });
        cbSite->addItem(caption, unit);
    }
    m_plan = makeObject();
    cbSite->setCurrentIndex(0);
    // The order of these steps matters: the header must be open before loadStoredFact() reads it,
    // and the stored values must be in m_fact before PassOn() and the table use them. Copying
    // comes after that, as it still needs the source order's id for the reads above.
    ReadMaterials();
    openHeader();
    loadStoredFact();
    m_fact->PassOn(true);
    ShowFactTable();
    if (copy)
        copyOrder();
    if (m_orderId < 0) {
        setWindowTitle(QStringLiteral("Новый заказ"));
        // A new order gets its composition from the fKomp editor in place of the plain text field.
        // SaveOrder() reads the text back from it.
        edKomposit->setVisible(false);
        fKomp->setVisible(true);
        if (copy)
            fKomp->SetText(cdsPP->asString(u"Komposit"));
    }
    applyState();
}

void TInvMain::openHeader()
{
    cdsPP->close();
    cdsPP->setParam(u"@id_Project", m_orderId);
    cdsPP->open();
    // An order that does not exist yet returns no record. One empty record is posted so that the
    // later edits and the save always have a row to work on.
    if (cdsPP->isEmpty()) {
        cdsPP->append();
        cdsPP->post();
    }
    headerToControls();
}

void TInvMain::headerToControls()
{
    edPrjNum->setText(cdsPP->isNull(u"PrjNum") ? QString() : QString::number(cdsPP->asInteger(u"PrjNum")));
    const QVariant date = cdsPP->value(u"PrjDate");
    edDate->setDate(isNullish(date) ? edDate->minimumDate() : date.toDate());
    edName->setText(cdsPP->asString(u"Name"));
    edAmount1->setText(numberText(cdsPP->value(u"Amount1")));
    edAmount2->setText(numberText(cdsPP->value(u"Amount2")));
    edOwnName->setText(cdsPP->asString(u"OwnName"));
    edKomposit->setText(cdsPP->asString(u"Komposit"));
    edFIO->setText(cdsPP->asString(u"FIO"));
    edFIOFFF->setText(cdsPP->asString(u"FIOFFF"));
    const qint64 line = cdsPP->asInteger(u"LineNum");
    // Only 1 and 2 are valid lines and match the combo box positions. A Null or unknown value
    // selects entry 0, which SaveOrder() stores as Null.
    cbLine->setCurrentIndex(line == 1 || line == 2 ? int(line) : 0);
    mmComment->setPlainText(cdsPP->asString(u"Comment"));
}

// Puts the typed header values into the record (posted, not saved).
void TInvMain::controlsToHeader()
{
    if (!cdsPP->isActive() || cdsPP->isEmpty())
        return;
    cdsPP->edit();
    const QVariant number = typedNumber(edPrjNum->text());
    // The number is stored whole, so a typed "12,6" is rounded to 13. Unreadable text clears the
    // field.
    cdsPP->setValue(u"PrjNum", number.isValid() ? QVariant(qint64(std::llround(number.toDouble()))) : QVariant());
    cdsPP->setValue(u"PrjDate",
        edDate->date() == edDate->minimumDate() ? QVariant() : QVariant(QDateTime(edDate->date(), QTime(0, 0))));
    cdsPP->setValue(u"Name", edName->text());
    cdsPP->setValue(u"Amount1", typedNumber(edAmount1->text()));
    cdsPP->setValue(u"Amount2", typedNumber(edAmount2->text()));
    cdsPP->setValue(u"OwnName", edOwnName->text());
    // While fKomp is showing, the hidden edKomposit holds no current text and must not overwrite
    // the composition. In a batch run the window is never shown, so both report invisible and the
    // text loaded from the record is written back unchanged.
    if (edKomposit->isVisible() || !fKomp->isVisible())
        cdsPP->setValue(u"Komposit", edKomposit->text());
    cdsPP->setValue(u"Comment", mmComment->toPlainText());
    cdsPP->post();
}

// Restores the last saved fact into m_fact, so the table can be shown without a new calculation.
// SaveOrder() writes the same fields back.
void TInvMain::loadStoredFact()
{
    for (int k = 0; k < TInvObj::Count; ++k) {
        const SiteFields& s = kSiteFields[k];
        TLineObj& line = m_fact->LineAt(k);
        line.WorkTime = HoursFromTime(daysOf(cdsPP->value(f(s.time))));
        line.TuneTime = HoursFromTime(daysOf(cdsPP->value(f(s.tuning))));
        line.ClicheTime = HoursFromTime(daysOf(cdsPP->value(f(s.delta))));
        // A missing or zero stored rate keeps the current rate that LoadOrder() fetched from the
        // server.
        const double rate = cdsPP->asFloat(f(s.price));
        if (rate != 0)
            line.HourPrice = rate;
        line.OutAmount = cdsPP->asFloat(f(s.amount));
        // The stored total includes the average expenses, so they are taken out here and kept on
        // their own: a total of 120 with 20 of expenses gives 100 for raw materials.
        line.RawSumm = cdsPP->asFloat(f(s.raw2)) - cdsPP->asFloat(f(s.stat));
        line.StatSumm = cdsPP->asFloat(f(s.stat));
    }
}

// Turns the loaded order into a new unsaved one: the id becomes -1, planned rows stay without
// their actual figures, and both visas are removed so that applyState() lets the copy be edited.
void TInvMain::copyOrder()
{
    m_orderId = -1;
    ReappendCDSRows(*cdsPP, QStringLiteral("id_Project"), QStringLiteral("id_Project"));
    {
        // The after-post handler is held back during the loop, as every kept row is posted here.
        // The filter is lifted so that hidden rows are handled too.
        ScopedSuspend<ClientDataSet::Handler> off(cdsWare->events().afterPost);
        cdsWare->setFiltered(false);
        cdsWare->first();
        while (!cdsWare->eof()) {
            // Only rows with a planned quantity belong to the copy. Deleting moves the next row
            // into place, so next() is called only for kept rows; calling it after a delete would
            // skip one.
            if (cdsWare->asFloat(u"AmountPlan") > 0) {
                cdsWare->edit();
                cdsWare->setValue(u"Amount", QVariant());
                cdsWare->setValue(u"Summ", QVariant());
                cdsWare->post();
                cdsWare->next();
            } else {
                cdsWare->deleteRecord();
            }
        }
    }
    ReappendCDSRows(*cdsWare, QStringLiteral("id_Project"), QStringLiteral("id_Inv_Ware"));
    cdsPP->edit();
    for (const char* name : {"CheckDate", "FIO", "CheckDateFact", "FIOFFF"})
        cdsPP->setValue(f(name), QVariant());
    cdsPP->post();
    headerToControls();
}

// Sets what the user can do. A plan visa locks the plan columns and the list of goods; a fact visa
// or a missing right makes the whole order read-only. Call it again after the list changes, since
// the delete buttons depend on the list having rows.
void TInvMain::applyState()
{
    const bool planVisa = !cdsPP->isNull(u"CheckDate");
    const bool factVisa = !cdsPP->isNull(u"CheckDateFact");
    aVisaPlan->setEnabled(!planVisa);
    // The server stamps the fact only over a plan visa.
    aVisaFact->setEnabled(planVisa && !factVisa);
    btVisa->setEnabled(!planVisa || !factVisa);
    const bool right = Server().hasRight(Right::OrderCosting, QVariant());
    m_readOnly = factVisa || !right;
    dbgWare->setReadOnly(m_readOnly);
    edPrjNum->setReadOnly(m_readOnly);
    edAmount1->setReadOnly(m_readOnly);
    edAmount2->setReadOnly(m_readOnly);
    edDate->setEnabled(!m_readOnly);
    btCalcPlan->setEnabled(!m_readOnly);
    btCalcFact->setEnabled(!m_readOnly);
    btReadWare->setEnabled(!m_readOnly);
    mmComment->setEnabled(!m_readOnly);
    tabs->setTabVisible(tabs->count() - 1, right);
    // The columns are only ever locked here, not unlocked. That is enough because visa() closes
    // the window after a successful save.
    if (planVisa) {
        QList<GridColumn> columns = dbgWare->model()->columns();
        for (GridColumn& c : columns)
            if (c.title.contains(QStringLiteral("План|")) || c.field == u"GName")
                c.readOnly = true;
        dbgWare->setColumns(columns);
    }
    const bool canChangeList = !planVisa && !m_readOnly;
    btAddWare->setEnabled(canChangeList && cbSite->currentIndex() > 0);
    btDelWare->setEnabled(canChangeList && !cdsWare->isEmpty());
    btClearWare->setEnabled(canChangeList && !cdsWare->isEmpty());
}

// Reads the material rows again from the server for all sites. The site filter goes back to "all"
// first, so the fresh rows are not hidden by an old choice; the plan/fact filter stays.
void TInvMain::ReadMaterials()
{
    cbSite->setCurrentIndex(0);
    cdsWare->close();
    WaitCursor wait;
    cdsWare->setParam(u"@id_Project", m_orderId);
    cdsWare->setParam(u"@PrjNum", orderNumberParam());
    cdsWare->setParam(u"@id_Manufact", QVariant());
    cdsWare->setParam(u"@Mode", 1);
    cdsWare->open();
    applyFilter();
}

void TInvMain::setSiteFilter(int site)
{
    cbSite->setCurrentIndex(site);
}

void TInvMain::setPlanFactFilter(int mode)
{
    cbPlanFact->setCurrentIndex(mode);
}

// Applies both combo boxes to the rows and hides the column group that does not fit: mode 1 keeps
// planned rows and hides the fact columns, mode 2 keeps rows with an actual quantity and hides the
// plan columns. The difference column stays in both.
void TInvMain::applyFilter()
{
    if (!cdsWare->isActive())
        return;
    const int unit = cbSite->currentData().toInt();
    const int mode = cbPlanFact->currentIndex();
    cdsWare->setFilter(FilterExpr::predicate([unit, mode](const RecordRef& r) {
        if (unit > 0 && r.asInteger(u"id_Manufact") != unit)
            return false;
        if (mode == 1 && !(r.asFloat(u"AmountPlan") > 0))
            return false;
        if (mode == 2 && !(r.asFloat(u"Amount") > 0))
            return false;
        return true;
    }));
    cdsWare->setFiltered(unit > 0 || mode > 0);
    QList<GridColumn> columns = dbgWare->model()->columns();
    for (GridColumn& c : columns) {
        if (c.title.startsWith(QStringLiteral("План")))
            c.visible = mode != 2;
        else if (c.title.startsWith(QStringLiteral("Факт")))
            c.visible = mode != 1;
    }
    dbgWare->setColumns(columns);
    // On the first load the materials are read before the header is opened, so there is no visa
    // date to check yet; applyState() sets the button at the end of LoadOrder().
    if (btAddWare && cdsPP->isActive())
        btAddWare->setEnabled(unit > 0 && cdsPP->isNull(u"CheckDate") && !m_readOnly);
}

// Chooses goods from the catalogue for a new row, or with add false for the current one. A new row
// needs a selected site, because its unit number is stored with it. On an empty list a row is
// appended even when add is false.
void TInvMain::PickMaterial(bool add)
{
    const int unit = cbSite->currentData().toInt();
    if (add && unit <= 0)
        return;
    QVariant goods = !add && !cdsWare->isEmpty() ? cdsWare->value(u"id_Goods") : QVariant();
    QString name;
    if (!WindowCatalogue::instance().pick(ObjKind::Goods, this, m_settings.lineBsn, goods, name))
        return;
    const QVariant current = cdsWare->isEmpty() ? QVariant() : cdsWare->value(u"id_Goods");
    bool listed = false;
    // Looks for the chosen goods among the rows. The same goods may be listed twice, but only
    // after the user confirms. Choosing the current row's own goods again asks nothing.
    cdsWare->forEachRow([&](const RecordRef& r) { listed = listed || r.asInteger(u"id_Goods") == goods.toLongLong(); });
    if (goods != current && listed
        && !DialogService::confirm(QStringLiteral("Этот товар уже выбран"),
            QStringLiteral("Этот товар уже выбран. Вы можете не добавлять его повторно, а просто изменить его "
                           "количество.\nДобавить повторно?"),
            false, QMessageBox::Warning, this))
        return;
    if (add || cdsWare->isEmpty())
        cdsWare->append();
    else
        cdsWare->edit();
    cdsWare->setValue(u"GName", name);
    cdsWare->setValue(u"id_Goods", goods);
    if (unit > 0 || add) {
        cdsWare->setValue(u"id_Manufact", unit);
        cdsWare->setValue(u"MNName", cbSite->currentText());
    }
    ClientDataSet prop;
    prop.setSource(ServerProviders());
    prop.setProviderName(QStringLiteral("dsGoodsProp"));
    prop.setParam(u"@id_Goods", goods);
    prop.open();
    // Plates carry their goods id in PLLid_Goods, which makes the row a product in the
    // calculations. Other goods get Null, which also clears the mark when a plate is replaced.
    const bool plate = !prop.isEmpty() && prop.asInteger(u"id_Ctg_Goods") == m_settings.plateCategory;
    cdsWare->setValue(u"PLLid_Goods", plate ? goods : QVariant());
    const auto measure = CallServerFull(QStringLiteral("PL_WareMeasureGet"), {goods, QVariant(), QVariant()});
    // A result other than 1 brings no unit of measure, and the row keeps the one it had.
    if (measure.result.toInt() == 1) {
        cdsWare->setValue(u"id_Measure", measure.args.value(1));
        cdsWare->setValue(u"MSName", measure.args.value(2));
    }
    cdsWare->post();
    // Called after the post, so the row is back in browse state and SetPlanPrice() opens and posts
    // its own edit.
    SetPlanPrice();
    applyState();
}

// The server's plan price: the highest default price at the price
// warehouses, else the last purchase price, each in the line business's
// currency at today's rate.
void TInvMain::SetPlanPrice()
{
    if (cdsWare->isEmpty() || cdsWare->isNull(u"id_Goods"))
        return;
    // If the row is already being edited, the caller owns that edit and must post it. Otherwise it
    // is opened and posted here.
    const bool own = cdsWare->state() == DataSetState::Browse;
    if (own)
        cdsWare->edit();
    double price = 0;
    // The failure is kept and thrown again only after the row has been posted; throwing at once
    // would leave the row in edit state.
    std::exception_ptr failed;
    try {
        price = valueAsFloat(CallServer(QStringLiteral("INV_GetFormPrice"),
            {cdsWare->value(u"id_Goods"), cdsWare->value(u"id_Manufact"), QDateTime::currentDateTime()}));
    } catch (const std::exception&) {
        failed = std::current_exception();
    }
    // Without a price the row keeps 0 (the plan visa asks for one) and the
    // reason is shown.
    cdsWare->setValue(u"PricePlan", price);
    if (own)
        cdsWare->post();
    if (failed)
        std::rethrow_exception(failed);
}

// Deletes the marked rows when more than one is marked, otherwise the current row. A single mark
// therefore counts as none.
void TInvMain::removeWare()
{
    if (cdsWare->isEmpty())
        return;
    const int marked = dbgWare->markedCount();
    const QString text = marked > 1 ? QStringLiteral("Удалить %1 товаров?").arg(marked)
                                    : QStringLiteral("Удалить товар \"%1\"?").arg(cdsWare->asString(u"GName"));
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), text, true, QMessageBox::Question, this))
        return;
    if (marked > 1) {
        for (const Bookmark& b : dbgWare->markedBookmarks())
            if (cdsWare->gotoBookmark(b))
                cdsWare->deleteRecord();
        dbgWare->clearMarks();
    } else {
        cdsWare->deleteRecord();
    }
    applyState();
}

void TInvMain::clearWare()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите очистку"), QStringLiteral("Очистить перечень товаров?"),
            false, QMessageBox::Warning, this))
        return;
    // The filter is taken off so that rows hidden by the site or plan/fact choice go as well;
    // applyFilter() puts it back afterwards.
    cdsWare->setFiltered(false);
    while (!cdsWare->isEmpty()) {
        cdsWare->first();
        cdsWare->deleteRecord();
    }
    applyFilter();
    applyState();
}

// Calculates the actual cost from the material rows and the issues found under the order number,
// then stores the returned header amounts in cdsPP. Nothing goes to the server until SaveOrder().
void TInvMain::CalcFact()
{
    controlsToHeader();
    cdsWare->checkBrowseMode();
    WaitCursor wait;
    ++m_counter;
    // Redraws the table even when a server call fails, so it always matches m_fact. The counter
    // must drop before ShowFactTable(), which draws only when its own increment gives 1: 1 here,
    // back to 0, then 1 again.
    struct Finish {
        TInvMain* w;
        ~Finish()
        {
            --w->m_counter;
            w->m_fact->PassOn(false);
            w->ShowFactTable();
        }
    } finish{this};
    cdsIssues->close();
    cdsIssues->setParam(u"@OPComment", orderNumberText());
    cdsIssues->setParam(u"@id_Manufact", QVariant());
    cdsIssues->setParam(u"@Mode", 0);
    cdsIssues->open();
    const InvFactHeader h = CalcFactValues(*m_fact, materials(), issues(), [this](int code) {
        return varOf(CallServer(QStringLiteral("GetINV_Form"), {m_settings.lineBsn, code}));
    });
    cdsPP->edit();
    cdsPP->setValue(u"Amount2", h.Amount2);
    cdsPP->setValue(u"Inv1", h.Inv1);
    cdsPP->setValue(u"Klishe_Amount", h.Klishe_Amount);
    cdsPP->setValue(u"Inv2", h.Inv2);
    cdsPP->setValue(u"Klishe_Amount2", h.Klishe_Amount2);
    cdsPP->post();
    // The control must follow the record. controlsToHeader() runs before every calculation and
    // save, and an old text here would overwrite the computed quantity.
    edAmount2->setText(numberText(h.Amount2));
}

// Calculates the planned cost and draws its table. Each run asks the server again for every site's
// line and rate, so the plan uses current rates.
void TInvMain::CalcPlan()
{
    controlsToHeader();
    cdsWare->checkBrowseMode();
    ++m_counter;
    struct Finish {
        int& counter;
        ~Finish() { --counter; }
    } finish{m_counter};
    // A call made while another calculation is still running does nothing. The guard lowers the
    // counter again on this early return too.
    if (m_counter > 1)
        return;
    WaitCursor wait;
    CalcPlanValues(*m_plan, materials(), [this](int site) {
        const auto r = CallServerFull(QStringLiteral("INV_LinesPrice"), {site, m_settings.lineBsn, {}, {}});
        return std::pair<Var, Var>(varOf(r.args.value(2)), varOf(r.args.value(3)));
    });
    drawTable(sgPlan, *m_plan, PlanTableRows(*m_plan, varOf(cdsPP->value(u"Amount1"))), false);
}

// Refreshes the plate cost in m_fact from the current rows and draws the table, unless a
// calculation is under way that will draw it at its end.
void TInvMain::ShowFactTable()
{
    SetPlatesCost(*m_fact, materials());
    ++m_counter;
    struct Finish {
        int& counter;
        ~Finish() { --counter; }
    } finish{m_counter};
    if (m_counter == 1)
        drawTable(sgFact, *m_fact, FactTableRows(*m_fact), true);
}

// Rebuilds a cost table from rows. Row 0 holds the titles, column 1 the captions, the sites start
// at column 2 and the total is last. Selected column and scroll position are noted first and
// restored at the end, as clear() removes all items.
void TInvMain::drawTable(QTableWidget* grid, const TInvObj& obj, const QList<InvTableRow>& rows, bool fact)
{
    const int column = grid->currentColumn();
    const int top = grid->rowAt(0);
    grid->clear();
    grid->setColumnCount(TInvObj::Count + 3);
    grid->setRowCount(int(rows.size()) + 1);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setVisible(false);
    QFont bold = grid->font();
    bold.setBold(true);
    // Writes one cell and styles it by the row's kind. The black and green marks are for the fact
    // table only. A row of kind 10 there has green site cells and a black total; a row of kind 1
    // is black in columns 2 and 3 and in the total. In the plan table just the total column is
    // coloured, always grey.
    const auto put = [&](int row, int col, const QString& text, int kind) {
        auto* item = new QTableWidgetItem(text);
        item->setData(Qt::UserRole, kind);
        item->setTextAlignment(row == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        const bool boldKind = kind == 10 || kind == 12 || kind == 14 || kind == 15 || kind == 16;
        if (row == 0 || boldKind || col == TInvObj::Count + 2)
            item->setFont(bold);
        // The totals column from the title down: black where a row has no total.
        if (col == TInvObj::Count + 2) {
            const bool noTotal
                = kind == 1 || kind == 2 || kind == 9 || kind == 10 || kind == 11 || kind == 12 || kind == 16;
            item->setBackground(fact && noTotal ? QColor(Qt::black) : kGrey);
        } else if (fact && row > 0 && col >= 2) {
            if ((col == 2 || col == 3) && (kind == 1 || kind == 2 || kind == 11))
                item->setBackground(QColor(Qt::black));
            else if (kind == 3 || kind == 4 || (kind >= 6 && kind <= 10))
                item->setBackground(kGreen);
        }
        grid->setItem(row, col, item);
    };
    put(0, 1, QStringLiteral("Параметр"), 0);
    for (int k = 0; k < TInvObj::Count; ++k)
        put(0, k + 2, obj.LineAt(k).Name, 0);
    put(0, TInvObj::Count + 2, QStringLiteral("ИТОГО"), 0);
    for (int i = 0; i < rows.size(); ++i) {
        const InvTableRow& r = rows[i];
        put(i + 1, 1, r.caption, r.kind);
        for (int k = 0; k < TInvObj::Count; ++k)
            put(i + 1, k + 2, r.sites[k], r.kind);
        put(i + 1, TInvObj::Count + 2, r.total.value_or(QString()), r.kind);
    }
    if (column >= 0)
        grid->setCurrentCell(qMax(0, grid->currentRow()), column);
    // Column 0 is never filled, so the item in column 1 serves as the scroll target.
    if (top > 0)
        grid->scrollToItem(
            grid->item(top, 0) ? grid->item(top, 0) : grid->item(top, 1), QAbstractItemView::PositionAtTop);
}

// Copies the texts as displayed. The titles are ordinary cells in row 0, hence one fixed row, and
// cells without an item are left unset.
void TInvMain::exportTable(QTableWidget* grid)
{
    TReportGrid copy;
    copy.setRowCount(grid->rowCount());
    copy.setColumnCount(grid->columnCount());
    copy.setFixedRows(1);
    copy.setFixedColumns(1);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c))
                copy.setCell(r, c, item->text());
    ExportGridToExcel(copy, QStringLiteral("Заказ №") + orderNumberText(), QStringLiteral("0.##"));
}

// A consumption row's price: Summ / Amount of the first row of the mode (with
// the order code when given), 0 when missing or of no quantity.
double TInvMain::consumptionPrice(int mode, int sOrd)
{
    cdsBuh->close();
    cdsBuh->setParam(u"@id_Project", m_orderId);
    cdsBuh->setParam(u"@PrjNum", orderNumberParam().isValid() ? QVariant(orderNumberText()) : QVariant());
    cdsBuh->setParam(u"@TM", mode);
    cdsBuh->open();
    for (int i = 0; i < cdsBuh->recordCount(); ++i) {
        const RecordRef r = cdsBuh->recordAt(i);
        // The first matching row decides. If its quantity is 0 the price is 0, and later rows are
        // not tried.
        if (sOrd != 0 && r.asInteger(u"S_ord") != sOrd)
            continue;
        const double amount = r.asFloat(u"Amount");
        return amount == 0 ? 0 : r.asFloat(u"Summ") / amount;
    }
    return 0;
}

// Fills the report tab. The two price lookups run through cdsBuh and leave it open in their own
// mode, so they must come before it is opened for the grid. That opening sets only the mode and
// reuses the order parameters they left behind.
void TInvMain::FillConsumption()
{
    WaitCursor wait;
    const auto money = [](double v) { return QLocale(QLocale::Russian).toString(v, 'f', 2); };
    edKlSelf->setText(money(num(m_fact->first().TotalCost())));
    edFilmSelf->setText(money(num(m_fact->LineAt(3).UnitCost())));
    edKlPrice->setText(money(consumptionPrice(10, 110)));
    edFilmPrice->setText(money(consumptionPrice(10, 120)));
    cdsBuh->close();
    cdsBuh->setParam(u"@TM", 2);
    cdsBuh->open();
    cdsProduced->close();
    cdsProduced->setParam(u"@id_Project", m_orderId);
    cdsProduced->setParam(u"@PrjNum", orderNumberParam().isValid() ? QVariant(orderNumberText()) : QVariant());
    cdsProduced->setParam(u"@TM", 1);
    cdsProduced->open();
    // Set last, so that the export stays refused until every read has succeeded once.
    m_consumptionOpen = true;
}

// Writes both report grids, a total and two prices to one sheet. With 3 consumption rows and 2
// produced rows, the first table has its header in row 2 and data in rows 3 to 5. The second has
// its title in row 8, header in row 9 and data in rows 10 and 11; the total is in row 12 and the
// prices in rows 14 and 15.
void TInvMain::exportConsumption()
{
    if (!m_consumptionOpen)
        throw UserError(QStringLiteral("Сначала нажмите \"Пересчитать\""));
    XlsxNewBook book;
    // Writes one table with its title in the row above the header and returns the number of data
    // rows, from which the position of the next block is worked out.
    const auto table = [&book](ClientDataSet* ds, const QStringList& titles, int header, const QString& title) {
        book.setText(header - 1, 1, title);
        book.style(header - 1, 1).bold = true;
        book.style(header - 1, 1).fontSize = 10;
        for (int c = 0; c < titles.size(); ++c) {
            book.setText(header, c + 1, titles[c]);
            book.style(header, c + 1).bold = true;
        }
        const QStringList fields{QStringLiteral("GName"), QStringLiteral("MSName"), QString(), QStringLiteral("Amount"),
            QStringLiteral("Summ")};
        for (int i = 0; i < ds->recordCount(); ++i) {
            const RecordRef r = ds->recordAt(i);
            for (int c = 0; c < titles.size(); ++c) {
                QString field = c < fields.size() ? fields[c] : QString();
                // The two tables share one field list and differ in the third column: empty for
                // consumption, the creation date for produced goods.
                if (titles[c] == u"Дата")
                    field = QStringLiteral("DateCreate");
                if (field.isEmpty())
                    continue;
                const QVariant v = r.value(field);
                // Amounts are rounded to two decimals in the value itself, not just in the
                // display: 12.346 is stored as 12.35.
                if (field == u"Amount" || field == u"Summ")
                    book.setNumber(header + 1 + i, c + 1, std::round(valueAsFloat(v) * 100) / 100);
                else
                    book.setValue(header + 1 + i, c + 1, v);
            }
        }
        book.styleRange(XlsxRange{header, 1, header + int(ds->recordCount()), int(titles.size())},
            [](XlsxCellStyle& s) { s.border = true; });
        return int(ds->recordCount());
    };
    const int used = table(cdsBuh,
        {QStringLiteral("Наименование"), QStringLiteral("Ед. изм"), QString(), QStringLiteral("Кол-во"),
            QStringLiteral("Сумма")},
        2, QStringLiteral("Нормы расхода сырья на заказ №") + orderNumberText());
    const int produced = table(cdsProduced,
        {QStringLiteral("Наименование"), QStringLiteral("Ед. изм"), QStringLiteral("Дата"), QStringLiteral("Кол-во")},
        used + 6, QStringLiteral("Произведено"));
    double total = 0;
    cdsProduced->forEachRow([&total](const RecordRef& r) { total += r.asFloat(u"Amount"); });
    const int sumRow = used + produced + 7;
    book.setNumber(sumRow, 4, total);
    book.style(sumRow, 4).bold = true;
    book.style(sumRow, 4).border = true;
    const auto priceRow = [&](int row, const QString& label, const QString& value) {
        book.setText(row, 1, label);
        book.setNumber(row, 3, valueAsFloat(typedNumber(value)));
        book.style(row, 3).numFormat = QStringLiteral("0.00");
    };
    priceRow(sumRow + 2, QStringLiteral("Стоимость клише"), edKlPrice->text());
    priceRow(sumRow + 3, QStringLiteral("Стоимость пленки"), edFilmPrice->text());
    for (int row = 1; row <= sumRow + 3; ++row)
        for (int col = 1; col <= 5; ++col) {
            XlsxCellStyle& s = book.style(row, col);
            // Cells still at size 11 are reduced to 8, while the table titles, set to 10 above,
            // keep their size.
            if (s.fontSize == 11)
                s.fontSize = 8;
            s.vAlign = XlsxCellStyle::VCenter;
        }
    book.autoFitColumns(55);
    const QString path = NewWorkbookPath(QStringLiteral("Заказ ") + orderNumberText());
    book.save(path);
    OpenWorkbookForUser(path);
}

// Checks the fields an order cannot be saved without. It never returns false: the first missing
// value gets the focus and a message, and SilentAbort ends the action. A planned quantity under
// 0.005 counts as missing.
bool TInvMain::checkOrderInput()
{
    const auto fail = [this](const char* text, QWidget* control) {
        control->setFocus();
        DialogService::error(QStringLiteral("Не введены данные"), QString::fromUtf8(text), this);
        throw SilentAbort();
    };
    if (orderNumberText().isEmpty())
        fail("Не введен номер заказа", edPrjNum);
    if (edDate->date() == edDate->minimumDate())
        fail("Не введена дата", edDate);
    if (edName->text().trimmed().isEmpty())
        fail("Не введено название заказа", edName);
    if (std::fabs(valueAsFloat(typedNumber(edAmount1->text()))) < 0.005)
        fail("Не введено количество", edAmount1);
    return true;
}

// Asks for each planned row without a price; false when the user goes to fix one.
bool TInvMain::checkPlanPrices()
{
    cdsWare->checkBrowseMode();
    const bool filtered = cdsWare->isFiltered();
    // Rows hidden by a filter are checked too. A row with 5 planned and price 0 raises the
    // question; one with nothing planned does not.
    cdsWare->setFiltered(false);
    for (cdsWare->first(); !cdsWare->eof(); cdsWare->next()) {
        if (std::fabs(cdsWare->asFloat(u"AmountPlan")) > 0.005 && std::fabs(cdsWare->asFloat(u"PricePlan")) <= 0.005) {
            tabs->setCurrentIndex(0);
            dbgWare->setFocus();
            const QMessageBox::StandardButton answer
                = DialogService::ask({QMessageBox::Critical, QStringLiteral("Не введена цена"),
                                         QStringLiteral("Не введена плановая цена. \nХотите исправить цену???"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton},
                    this);
            // Yes stops the visa and leaves the cursor on this row for correction. No accepts the
            // missing price, and the search goes on to the next row.
            if (answer == QMessageBox::Yes)
                return false;
        }
    }
    cdsWare->setFiltered(filtered);
    return true;
}

// Saves the order and returns whether it succeeded; server failures inside the transaction are
// thrown. It fills cdsPP from the controls and m_fact, then writes header and materials together.
// With m_fullSave, set by a visa or a batch run, it also recalculates the plan and stores plan and
// real costs.
bool TInvMain::SaveOrder()
{
    controlsToHeader();
    cdsWare->checkBrowseMode();
    WaitCursor wait;
    if (m_orderId < 0 && fKomp->isVisible()) {
        cdsPP->edit();
        cdsPP->setValue(u"Komposit", fKomp->GetText());
        cdsPP->post();
    }
    // With a fact visa only the header's pending changes are sent: the calculated fields and the
    // materials stay as they were. A batch run skips this branch and saves such an order in full.
    if (!cdsPP->isNull(u"CheckDateFact") && !m_batch) {
        QString error;
        const ApplyResult r = cdsPP->applyUpdates(0);
        if (r.errorCount > 0 || !r.errors.isEmpty()) {
            error = cdsPP->updateErrors().isEmpty() ? QString() : cdsPP->updateErrors().first().message;
            DialogService::error(QStringLiteral("Заказ"),
                QStringLiteral("Заказ завизирован по факту; изменения не сохранены: ") + error, this);
            return false;
        }
        return true;
    }
    cdsPP->edit();
    if (m_fullSave) {
        CalcPlan();
        // CalcPlan() posts the record through controlsToHeader(), so it has to be put into edit
        // state again before the next values are set.
        cdsPP->edit();
        const TLineObj& planForm = m_plan->first();
        cdsPP->setValue(u"KL_PRev", num(planForm.TotalCost()));
        cdsPP->setValue(u"Inv_Prev", qv(PlanUnitCost(*m_plan, varOf(cdsPP->value(u"Amount1")))));
        // The planned raw material figures are stored only on a full save, so an ordinary save
        // keeps those of the last visa or batch run.
        for (int k = 0; k < TInvObj::Count; ++k)
            cdsPP->setValue(f(kSiteFields[k].raw1), qv(m_plan->LineAt(k).SemiPrice));
        cdsPP->setValue(u"KL_Real", num(m_fact->first().TotalCost()));
        cdsPP->setValue(u"Inv_Real", num(m_fact->LineAt(3).UnitCost()));
        const double priceReal = consumptionPrice(13, 0);
        const double klPrice = consumptionPrice(10, 110);
        cdsPP->edit();
        cdsPP->setValue(u"Price_Real", priceReal);
        cdsPP->setValue(u"KL_Price", klPrice);
    }
    cdsPP->setValue(u"LineNum", cbLine->currentIndex() > 0 ? QVariant(cbLine->currentIndex()) : QVariant());
    cdsPP->setValue(u"id_Inv", 1);
    cdsPP->setValue(u"id_User", DM().userId());
    for (int k = 0; k < TInvObj::Count; ++k) {
        const SiteFields& s = kSiteFields[k];
        const TLineObj& line = m_fact->LineAt(k);
        // An empty time counts as 0 hours and is stored as 30.12.1899 00:00, while an empty rate,
        // quantity or sum is stored as Null.
        cdsPP->setValue(f(s.time), durationOf(num(line.WorkTime)));
        cdsPP->setValue(f(s.tuning), durationOf(num(line.TuneTime)));
        cdsPP->setValue(f(s.delta), durationOf(num(line.ClicheTime)));
        cdsPP->setValue(f(s.price), qv(line.HourPrice));
        cdsPP->setValue(f(s.amount), qv(line.OutAmount));
        cdsPP->setValue(f(s.raw2), qv(line.MatTotal()));
        cdsPP->setValue(f(s.stat), qv(line.StatSumm));
    }
    cdsPP->setValue(u"Price", qv(m_fact->LineAt(3).UnitCost()));
    cdsPP->setValue(u"Klishe_Inv2", qv(m_fact->first().UnitCost()));
    const TLineObj& form = m_fact->first();
    // Site hours are 0: the plates' fact sum alone, empty without a rate.
    cdsPP->setValue(
        u"Klishe_Inv1", form.HourPrice ? QVariant(ProductSum(materials(), InvProductField::PPPPrice)) : QVariant());
    cdsPP->post();

    // Header, its id and the materials in one transaction: a failure keeps
    // nothing and the window stays as it was.
    bool saved = false;
    // m_orderId keeps its old value until the transaction has ended. If it fails, a new order is
    // still -1 and the next attempt inserts it again.
    int newId = m_orderId;
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            const ApplyResult r = cdsPP->applyUpdates(0);
            if (r.errorCount > 0 || !r.errors.isEmpty()) {
                // The dataset's own message is preferred, then the one from the result. Throwing
                // is what makes the transaction fail.
                const QString error = !cdsPP->updateErrors().isEmpty() ? cdsPP->updateErrors().first().message
                    : !r.errors.isEmpty()                              ? r.errors.first().message
                                                                       : QString();
                throw UserError(error);
            }
            if (m_orderId < 0) {
                // The header must be sent first: only then does the server have an id for the new
                // order, and the material rows below need it.
                newId = CallServer(QStringLiteral("Getid_Project"), {}).toInt();
                if (newId < 1)
                    throw UserError(QStringLiteral("Не удалось получить номер сохраненного заказа"));
            }
            // Rows changed or added get the order's id; the unplanned rows as
            // read stay out of the changes.
            cdsWare->setFiltered(false);
            for (cdsWare->first(); !cdsWare->eof(); cdsWare->next())
                if (cdsWare->updateStatus() != UpdateStatus::Unmodified && cdsWare->asInteger(u"id_Project") != newId) {
                    cdsWare->edit();
                    cdsWare->setValue(u"id_Project", newId);
                    cdsWare->post();
                }
            applyFilter();
            QString error;
            if (!ApplyDetailCDS(*cdsWare, QString(), newId, false, &error))
                throw UserError(QStringLiteral("Ошибка при сохранении сырьевых затрат")
                    + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
            saved = true;
        });
    m_orderId = newId;
    return saved;
}

// Tells the opening window that the order changed. The event is queued, so the owner handles it
// later and this window can close first. SaveOrder() has already put a new order's id into
// m_orderId.
void TInvMain::notifyOwner()
{
    if (m_owner)
        QApplication::postEvent(m_owner, new WindowMessageEvent(WM_OPERCHANGED, m_orderId, 0));
}

// Saves and closes. Missing input leaves by exception, and a refused save returns false; in both
// cases the window stays open with what was typed.
void TInvMain::okClick()
{
    setSiteFilter(0);
    checkOrderInput();
    if (!SaveOrder())
        return;
    notifyOwner();
    close();
}

// Checks the input, makes a full save and then has the server stamp the date through the given
// member. Nothing is stamped if the user goes back to fix a price or the save is refused.
bool TInvMain::visa(const QString& member)
{
    checkOrderInput();
    if (!checkPlanPrices())
        return false;
    m_fullSave = true;
    bool saved = false;
    try {
        saved = SaveOrder();
    } catch (...) {
        // The flag is cleared on failure as well, otherwise a later press of OK would run a full
        // save.
        m_fullSave = false;
        throw;
    }
    m_fullSave = false;
    if (!saved)
        return false;
    // Closing only schedules the deletion, so m_orderId and m_owner can still be used in the lines
    // below.
    close();
    CallServer(member, {m_orderId, QDateTime::currentDateTime()});
    notifyOwner();
    return true;
}

void TInvMain::visaPlan()
{
    visa(QStringLiteral("Inv_ProjectSetCheckDate"));
}

void TInvMain::visaFact()
{
    // The action is enabled only with a plan visa and no fact visa, so this check repeats that
    // rule for calls that do not come from the menu.
    if (!aVisaFact->isEnabled())
        return;
    visa(QStringLiteral("Inv_ProjectSetCheckDateFact"));
}

// Recalculates and saves an order without showing the window, then stamps the plan date. The input
// and price checks of visa() are left out, as nobody is there to answer. The window is closed on
// success and on failure.
bool TInvMain::batchSave()
{
    m_fullSave = true;
    bool saved = false;
    try {
        saved = SaveOrder();
    } catch (...) {
        m_fullSave = false;
        close();
        throw;
    }
    m_fullSave = false;
    if (saved)
        CallServer(QStringLiteral("Inv_ProjectSetCheckDate"), {m_orderId, QDateTime::currentDateTime()});
    close();
    // Never shown: closing alone may leave it.
    deleteLater();
    return saved;
}

// Joins the two names for display: "A" and "B" give "A (B)". A missing or identical counterparty
// gives just "A".
QString CustomerText(const QString& representative, const QString& counterparty)
{
    if (counterparty.isEmpty() || counterparty == representative)
        return representative;
    return representative + QStringLiteral(" (") + counterparty + QLatin1Char(')');
}

// Opens an order in its own window, or processes it unseen when batch is set. The owner only
// receives the change message; it is not the Qt parent, so the window deletes itself on closing.
void ShowInvMain(QWidget* owner, int orderId, bool copy, bool batch)
{
    // The pointer turns null if the window is destroyed in the meantime, so the error path cannot
    // delete it twice.
    QPointer<TInvMain> w = new TInvMain(batch);
    try {
        if (!batch) {
            // The layout is restored and the empty window painted before LoadOrder(), so the user
            // sees it while the server calls run.
            w->loadLayout();
            w->show();
            w->repaint();
        }
        w->LoadOrder(orderId, owner, copy);
        if (batch)
            w->batchSave();
    } catch (...) {
        // If loading fails, the window has no usable order and is removed at once; the error goes
        // on to the caller.
        if (w)
            delete w;
        throw;
    }
}

} // namespace qrt::client
