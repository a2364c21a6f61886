/*
 * Shows preliminary against actual cost per order in a grid, and holds the difference formulas and
 * loss rules behind it. AddInvRepFields computes the differences on the client as rows are read;
 * the cell hook and the filter then judge them with two slightly different loss tests. Both ways
 * of loading, the opener's period through LoadData and the pickers' through Refresh, end in read,
 * which reopens the one data set that the grid, the menu and the filter share. Whatever changes
 * the rows must be followed by updateActions, because the menu items depend on there being a row.
 */
#include "uInvRepList.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridFrozenColumns.h"
#include "GridLayout.h"
#include "Journal.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uDM.h"
#include "uInvMain.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Differences within a billionth of the threshold count as on it.
constexpr double kLossLimit = -0.005;
// The width of the band around the limit: IsInvLoss widens its range by it and IsInvLossMarked
// narrows its own.
constexpr double kNoise = 1e-9;

const QString kInvRepFormat = QStringLiteral("0.00");

// Columns drawn bold red on a loss.
const QStringList kLossFields = {QStringLiteral("INV_DeltaVal"), QStringLiteral("INV_Delta"),
    QStringLiteral("KL_Delta"), QStringLiteral("Raw_FormDelta"), QStringLiteral("Raw_PrintDelta"),
    QStringLiteral("Raw_LamDelta"), QStringLiteral("Raw_RezDelta")};

// Columns on the light background: quantities, sales prices, the forms and
// the laminating sites.
const QStringList kLightFields = {QStringLiteral("Amount1"), QStringLiteral("Amount2"), QStringLiteral("Price"),
    QStringLiteral("Raw_Form1"), QStringLiteral("Raw_Form2"), QStringLiteral("Raw_FormDelta"),
    QStringLiteral("Raw_Lam1"), QStringLiteral("Raw_Lam2"), QStringLiteral("Raw_LamDelta")};

// Builds the fixed order columns first, then three raw material columns for each site. In a title
// the text before '|' is the band that neighbouring columns share, so it must be spelled alike in
// each of them.
QList<GridColumn> repColumns()
{
    const auto col = [](const char* field, const char* title, bool number = true) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        if (number) {
            c.displayFormat = kInvRepFormat;
            // The footer takes its field from c.field, which therefore has to be filled in before
            // this line.
            c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, kInvRepFormat)};
        }
        return c;
    };
    QList<GridColumn> cols
        = {col("PrjNum", "№ заказа", false), col("Name", "Наименование", false), col("Komposit", "Композиция", false),
            col("OwnName", "Заказчик", false), col("Amount1", "Количество|Предварительное"),
            col("Amount2", "Количество|Фактическое"), col("Inv1", "Себестоимость|Предварительная"),
            col("Inv2", "Себестоимость|Фактическая"), col("INV_Delta", "Себестоимость|Разница"),
            col("INV_DeltaVal", "Себестоимость|Разница на валу"), col("Price", "Отпускная цена"),
            col("Klishe_Inv1", "КЛИШЕ|Предвар. себест"), col("Klishe_Inv2", "КЛИШЕ|Фактическая себестоимость"),
            col("KL_Delta", "КЛИШЕ|Разница"), col("Klishe_Price", "КЛИШЕ|Отпускная цена")};
    const struct {
        const char* key;
        const char* site;
    } sites[] = {{"Form", "Формный"}, {"Print", "Печати"}, {"Lam", "Ламинирования"}, {"Rez", "Резка"}};
    for (const auto& s : sites) {
        const QString band = QStringLiteral("СЫРЬЕ, ") + QString::fromUtf8(s.site) + u'|';
        // The field name is put together from three parts: "Raw_", "Form" and "Delta" give
        // Raw_FormDelta. The results must match the names in kLossFields and kLightFields, or the
        // cells lose their colours.
        const QString raw = QStringLiteral("Raw_") + QString::fromLatin1(s.key);
        for (const auto& [suffix, title] : {std::pair{"1", "Предварительное сырье"},
                 std::pair{"2", "Фактическое сырье"}, std::pair{"Delta", "Разница"}}) {
            GridColumn c = col("", "");
            c.field = raw + QString::fromLatin1(suffix);
            c.title = band + QString::fromUtf8(title);
            // col() made its footer for the empty field name it was given, so the footer is built
            // again now that the real field is known.
            c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, kInvRepFormat)};
            cols << c;
        }
    }
    return cols;
}

QString repDay(const QDate& d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace

// The differences are preliminary minus actual, so an overrun is negative. Inv1 = 10, Inv2 = 12
// and Amount2 = 50 give INV_Delta = -2 and INV_DeltaVal = -100. INV_DeltaVal works from the source
// fields instead of reading INV_Delta, so the order in which the two are calculated does not
// matter.
void AddInvRepFields(ClientDataSet& rows)
{
    const auto delta = [](const RecordRef& r) { return r.asFloat(u"Inv1") - r.asFloat(u"Inv2"); };
    rows.addInternalCalcField(
        {QStringLiteral("INV_Delta"), FieldType::Float}, [delta](const RecordRef& r) { return QVariant(delta(r)); });
    rows.addInternalCalcField({QStringLiteral("INV_DeltaVal"), FieldType::Float},
        [delta](const RecordRef& r) { return QVariant(r.asFloat(u"Amount2") * delta(r)); });
    rows.addInternalCalcField({QStringLiteral("KL_Delta"), FieldType::Float}, [](const RecordRef& r) {
        // Keeps an order without any cliché cost empty; the subtraction would turn it into 0.
        if (isNullish(r.value(u"Klishe_Inv1")) && isNullish(r.value(u"Klishe_Inv2")))
            return QVariant();
        return QVariant(r.asFloat(u"Klishe_Inv1") - r.asFloat(u"Klishe_Inv2"));
    });
}

// The tolerance is added, which moves the limit to -0.004999999. A difference of -0.005 that
// arithmetic left at -0.0049999999 is still a loss, while -0.004 is not.
bool IsInvLoss(const QVariant& value)
{
    return !isNullish(value) && valueAsFloat(value) <= kLossLimit + kNoise;
}

// The tolerance is subtracted here, so a value on the limit is not marked. -0.005 passes the loss
// filter but stays in normal type; -0.006 passes the filter and is drawn red.
bool IsInvLossMarked(const QVariant& value)
{
    return !isNullish(value) && valueAsFloat(value) < kLossLimit - kNoise;
}

// The predicate holds its own copy of the field name, since it is run on rows after this call has
// returned.
FilterExpr InvLossFilter(const QString& field)
{
    return FilterExpr::predicate([field](const RecordRef& r) { return IsInvLoss(r.value(field)); });
}

TInvRepList::TInvRepList(int project)
    : TReportWindow(QStringLiteral("TInvRepList"), QStringLiteral("Сравнительная таблица по себестоимости"))
    , m_project(project)
{
    setObjectName(QStringLiteral("InvRepList"));
    cdsRep.setSource(ServerProviders());
    cdsRep.setProviderName(QStringLiteral("dsInv_Rep"));
    AddInvRepFields(cdsRep);
    dtFrom->setDate(dtTo->date().addDays(-30));

    btRefresh = new QPushButton(QStringLiteral("Обновить"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    cbFilter = new QComboBox(this);
    cbFilter->setObjectName(QStringLiteral("cbFilter"));
    cbFilter->addItems({QStringLiteral("Показывать все"), QStringLiteral("Убыточные по пленке"),
        QStringLiteral("Убыточные по клише")});
    cbFilter->setCurrentIndex(0);
    btSettings = new QPushButton(QStringLiteral("Настройка"), this);
    btSettings->setObjectName(QStringLiteral("btSettings"));
    btExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btExcel->setObjectName(QStringLiteral("btExcel"));
    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("Дата с"), QStringLiteral("по")));
    top->addWidget(btRefresh);
    top->addWidget(cbFilter);
    top->addWidget(btSettings);
    top->addWidget(btExcel);
    top->addStretch();
    mainLayout()->addLayout(top);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(&cdsRep);
    grid->setColumns(repColumns());
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    grid->setTitleButtons(true);
    grid->setFooterVisible(true);
    grid->setKeyField(QStringLiteral("id_Project"));
    grid->setCellStyleHook([](const CellInfo& info, CellStyle& style) {
        if (!info.gridColumn)
            return;
        const QString& field = info.gridColumn->field;
        // The background and the loss test are independent: Raw_FormDelta is in both lists, so on
        // a loss it has the light background and bold red text together.
        if (kLightFields.contains(field))
            style.background = QColor(237, 236, 233);
        if (kLossFields.contains(field) && IsInvLossMarked(info.record.value(field))) {
            QFont bold;
            bold.setBold(true);
            style.font = bold;
            style.foreground = Qt::red;
        }
    });
    mainLayout()->addWidget(grid, 1);
    m_frozen = new GridFrozenColumns(grid);
    m_frozen->setCount(1);
    // Comes after setColumns, because the saved layout applies to columns that exist. The
    // destructor saves under the same key, so the two must change together.
    LoadGridEhLayout(grid, regKey(QStringLiteral("ttt3")));

    pmGrid = new QMenu(this);
    aEdit = pmGrid->addAction(QStringLiteral("Редактировать"));
    aEdit->setObjectName(QStringLiteral("aEdit"));
    pmGrid->addSeparator();
    aUnVisa = pmGrid->addAction(QStringLiteral("Развизировать"));
    aUnVisa->setObjectName(QStringLiteral("aUnVisa"));
    // The right decides whether the two items are visible; updateActions decides separately
    // whether they are enabled.
    const bool costing = DM().HasRight(Right::OrderCosting);
    aEdit->setVisible(costing);
    aUnVisa->setVisible(costing);
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        updateActions();
        pmGrid->popup(grid->view()->viewport()->mapToGlobal(at));
    });

    connect(btRefresh, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Refresh(); }); });
    // Connected after the entries were filled in and the first one selected, so building the
    // window does not call ApplyFilter.
    connect(cbFilter, &QComboBox::currentIndexChanged, this,
        [this](int entry) { ActionGuard::run([this, entry] { ApplyFilter(entry); }); });
    connect(btSettings, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { EditColumns(); }); });
    connect(btExcel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { ExportToExcel(); }); });
    connect(aEdit, &QAction::triggered, this, [this] { ActionGuard::run([this] { EditOrder(); }); });
    connect(aUnVisa, &QAction::triggered, this, [this] { ActionGuard::run([this] { WithdrawFactVisa(); }); });
    connect(grid, &DataGrid::rowActivated, this, [this] {
        // Visibility stands for the costing right here: a user who does not see the menu item
        // cannot open the order by activating its row either.
        if (aEdit->isVisible())
            ActionGuard::run([this] { EditOrder(); });
    });
    updateActions();
}

// The grid is a child widget, deleted by the base class after this body, so its layout can still
// be read here.
TInvRepList::~TInvRepList()
{
    SaveGridEhLayout(grid, regKey(QStringLiteral("ttt3")));
}

// Sets the parameters between close and open, so that each read runs with the period given and the
// order fixed at construction.
void TInvRepList::read(const QVariant& from, const QVariant& to)
{
    WaitCursor wait;
    cdsRep.close();
    cdsRep.setParam(u"@DateFrom", from);
    cdsRep.setParam(u"@DateTo", to);
    cdsRep.setParam(u"@id_Project", m_project);
    try {
        cdsRep.open();
    } catch (...) {
        // The old rows are gone once the set was closed, so the menu items are brought up to date
        // before the error goes on to the caller.
        updateActions();
        throw;
    }
    updateActions();
}

void TInvRepList::LoadData(const TParamBlnc& filter)
{
    read(filter.DateFrom, filter.DateTo);
}

void TInvRepList::Refresh()
{
    // The order must be noted before read closes the set. It is found again by its key, as its
    // position may differ among the new rows.
    const QVariant current = cdsRep.isActive() && !cdsRep.isEmpty() ? cdsRep.value(u"id_Project") : QVariant();
    read(DayBound(dtFrom->date().startOfDay(), false), DayBound(dtTo->date().startOfDay(), true));
    if (!isNullish(current))
        cdsRep.locate(QStringLiteral("id_Project"), current);
}

void TInvRepList::updateActions()
{
    const bool rows = cdsRep.isActive() && !cdsRep.isEmpty();
    aEdit->setEnabled(rows);
    aUnVisa->setEnabled(rows);
}

void TInvRepList::EditOrder()
{
    // Activating a row checks the item's visibility but not whether it is enabled, so the test for
    // a current row is repeated here.
    if (!cdsRep.isActive() || cdsRep.isEmpty())
        return;
    ShowInvMain(this, int(valueAsInteger(cdsRep.value(u"id_Project"))), false, false);
}

void TInvRepList::WithdrawFactVisa()
{
    if (!cdsRep.isActive() || cdsRep.isEmpty())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите визирование"), QStringLiteral("Снять визирование?"), false,
            QMessageBox::Question, this))
        return;
    // The null goes in place of a date and takes the visa back. The refresh that follows shows the
    // server's new state and returns to the same order.
    CallServer(QStringLiteral("Inv_ProjectSetCheckDateFact"), {cdsRep.value(u"id_Project"), QVariant()});
    Refresh();
}

// The filter is replaced before filtering is switched on. Entries other than 1 and 2, including
// the -1 that Qt reports for no selection, just switch filtering off.
void TInvRepList::ApplyFilter(int entry)
{
    if (entry == 1 || entry == 2) {
        cdsRep.setFilter(InvLossFilter(entry == 1 ? QStringLiteral("INV_DeltaVal") : QStringLiteral("KL_Delta")));
        cdsRep.setFiltered(true);
    } else {
        cdsRep.setFiltered(false);
    }
    updateActions();
}

void TInvRepList::ExportToExcel()
{
    GridEhToExcel(*grid, windowTitle() + u' ' + repDay(dtFrom->date()) + u'-' + repDay(dtTo->date()));
}

void TInvRepList::EditColumns()
{
    int frozen = m_frozen->count();
    if (EditGridColumns(grid, frozen, QStringLiteral("Настройка")))
        m_frozen->setCount(1);
}

// Both days are widened to their bounds, so the same date passed twice covers that whole day. The
// period travels in the filter to LoadData, while the order number goes to the constructor and
// stays fixed for the window's life.
void ShowInvRepList(int project, const QDate& first, const QDate& last)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.DateFrom = DayBound(first.startOfDay(), false);
    p.DateTo = DayBound(last.startOfDay(), true);
    TReportWindow::Open<TInvRepList>(Right::CostingComparison, p, project);
}

} // namespace qrt::client
