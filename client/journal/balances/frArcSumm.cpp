/*
 * Adds up a data set's operations by currency and shows the sums on tabs, together with goods and
 * service quantities and a list of column sums, each grid exportable to Excel. The constructor
 * creates empty in-memory tables and binds a grid to each. CalcTotals then reads the source row by
 * row, matches each row against the rules in kTabs, gathers sums in one accumulator per tab and
 * finally writes them to the tables the grids show. The rules, totals tables, grid names and block
 * titles are matched by position alone, so a new tab must take the same place in each list.
 * CalcColumnSums works separately, on whatever grid it is given. Layouts are saved only once
 * loadLayouts has set their key.
 */
#include "frArcSumm.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "ExcelTemplate.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "UserError.h"
#include "ValueFormats.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"

#include <QGroupBox>
#include <QHash>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <map>
#include <tuple>

namespace qrt::client {

namespace {

// Put in front of the actual error text by ExportAllToExcel; the export of a single grid does not
// use it.
const QString kExportError = QStringLiteral("Произошла ошибка при выгрузке данных в Excel");

// Which currency a contribution is kept in: the business's, the operation's
// (short or full name).
enum class Cur { Business, Oper, OperFullName };
// Which rows a contribution takes and its sign: every row as it is, incoming
// or outgoing rows only, or every row signed by its direction.
enum class When { Always, In, Out, Net };

struct Part {
    // Stored as TotalNum and used to pick the title at -group - 1, so it must stay within -1 to
    // -5: group -3 takes titles[2].
    int group;
    Cur cur;
    // A source field name in plain ASCII, since SourceRow decodes it as Latin-1. If the source has
    // no such field the value reads Null and the contribution is dropped.
    const char* field;
    When when;
};

// One tab: its bit (0: always), the kinds of operation it takes (none: all),
// its contributions and its group titles (-1 to -5).
struct TabRule {
    // Tested against the flags passed to CalcTotals. With 0 neither the flags nor the kinds are
    // looked at, so the tab takes the rows of all kinds.
    int bit;
    // These lists only refer to arrays that live as long as the static kTabs they are written in.
    // A TabRule put together in a function and kept after it returns would point at dead arrays.
    std::initializer_list<int> kinds;
    std::initializer_list<Part> parts;
    // Indexed by -group - 1. A nullptr means the group gets no title row, though any currency rows
    // it has are still written.
    std::array<const char*, 5> titles;
};

// The titles hold Cyrillic text and are decoded as UTF-8 in writeTo, unlike the field names, which
// are read as Latin-1.
constexpr const char* kIn = "Всего приходов";
constexpr const char* kOut = "Всего расходов";
constexpr const char* kProfit = "Прибыль";
constexpr const char* kRate = "Курсовые разницы операций";

// The tabs in the order of the frame's totals tables. The cost of outgoing
// warehouse and service rows (CRN_OperSum_Inv) is in the business currency,
// so it is kept and named in that currency.
const TabRule kTabs[] = {
    {0, {},
        {{-1, Cur::Business, "OperSum_OfferCalced", When::In}, {-2, Cur::Business, "OperSum_OfferCalced", When::Out},
            {-3, Cur::Business, "OperSum_OfferCalced", When::Net},
            {-4, Cur::Business, "OperTotalDeltaCrn", When::Always},
            {-5, Cur::Business, "OperRateDeltaCrn", When::Always}},
        {kIn, kOut, "Итого", kProfit, kRate}},
    {SummFinance, {2, 102},
        {{-1, Cur::Oper, "SummOper", When::In}, {-2, Cur::Oper, "SummOper", When::Out},
            {-3, Cur::Oper, "SummOper", When::Net}, {-4, Cur::Business, "OperTotalDeltaCrn", When::Always},
            {-5, Cur::Business, "OperRateDeltaCrn", When::Always}},
        {kIn, kOut, "Итого", kProfit, kRate}},
    {SummWarehouse, {1, 101},
        {{-1, Cur::OperFullName, "SummOper", When::In}, {-2, Cur::OperFullName, "SummOper", When::Out},
            {-3, Cur::Business, "CRN_OperSum_Inv", When::Out}, {-4, Cur::Business, "OperTotalDeltaCrn", When::Out},
            {-5, Cur::Business, "OperRateDeltaCrn", When::Always}},
        {kIn, "Всего отгрузок", "Себестоимость", kProfit, kRate}},
    {SummServices, {3},
        {{-1, Cur::Oper, "SummOper", When::In}, {-2, Cur::Oper, "SummOper", When::Out},
            {-3, Cur::Business, "CRN_OperSum_Inv", When::Out}, {-4, Cur::Business, "OperTotalDeltaCrn", When::Out},
            {-5, Cur::Business, "OperRateDeltaCrn", When::Always}},
        {kIn, kOut, "Себестоимость", kProfit, kRate}},
    {SummOffsets, {4},
        {{-1, Cur::Oper, "SummOper", When::In}, {-2, Cur::Oper, "SummOper", When::Out},
            {-3, Cur::Oper, "SummOper", When::Net}, {-4, Cur::Business, "OperTotalDeltaCrn", When::Always}},
        {kIn, kOut, "Итого", kProfit, nullptr}},
    {SummRateChanges, {-1},
        {{-1, Cur::Oper, "SummOper", When::In}, {-2, Cur::Oper, "SummOper", When::Out},
            {-3, Cur::Oper, "SummOper", When::Net}},
        {kIn, kOut, "Итого", nullptr, nullptr}},
};

// A source row read by field name; a field the source lacks reads Null.
class SourceRow {
public:
    // Keeps a reference, not a copy: the data set must outlive this reader, and its fields must
    // not change meanwhile, because their indexes are remembered.
    explicit SourceRow(const ClientDataSet& ds)
        : m_ds(ds)
    {
    }
    // Looks a field up by name once and then reuses its index for later rows. A missing field is
    // remembered too, as a negative index, so it is not searched for again on each row.
    QVariant value(const char* field) const
    {
        const QString name = QString::fromLatin1(field);
        auto it = m_index.constFind(name);
        if (it == m_index.cend())
            it = m_index.insert(name, m_ds.fieldIndex(name));
        return *it < 0 ? QVariant() : m_ds.valueAt(m_row, *it);
    }
    // Only sets the row number for later reads through valueAt; the data set's own current record
    // is not moved here.
    void setRow(int row) { m_row = row; }

private:
    const ClientDataSet& m_ds;
    // Mutable because value() is const yet fills this cache on the first use of a name.
    mutable QHash<QString, int> m_index;
    int m_row = 0;
};

// The sums of one totals table while the rows are read: per (group,
// currency) in the order first met.
class TotalsAccumulator {
public:
    // Adds the amount to the row of its group and currency, making that row at first sight. The
    // name is taken from the first contribution only; later spellings for the same currency are
    // ignored. For group -1, amounts 100 and 50 in currency 1 and 20 in currency 2 give two rows,
    // 150 and 20.
    void add(int group, const QVariant& currency, const QVariant& name, double amount)
    {
        const auto key = std::make_pair(group, int(valueAsInteger(currency)));
        auto it = m_index.constFind(key);
        if (it == m_index.cend()) {
            // The size before the append is the position the new row will get. Rows are never
            // removed or reordered, so the stored positions stay valid.
            it = m_index.insert(key, int(m_rows.size()));
            m_rows.append({group, key.second, valueAsString(name), 0.0});
        }
        m_rows[*it].sum += amount;
    }
    // Writes the currency rows, then a title row for each group that has one.
    void writeTo(ClientDataSet& table, const std::array<const char*, 5>& titles) const
    {
        for (const Row& r : m_rows)
            table.appendRecord({r.currency, r.sum, r.name, false, r.group, nullValue()});
        // A title is written only if its group received at least one contribution, so a group
        // without rows leaves no lone heading.
        for (int g = -1; g >= -5; --g) {
            const char* title = titles[size_t(-g - 1)];
            const bool present = std::any_of(m_rows.begin(), m_rows.end(), [g](const Row& r) { return r.group == g; });
            if (title && present)
                table.appendRecord({nullValue(), nullValue(), nullValue(), true, g, QString::fromUtf8(title)});
        }
        // The titles were appended after the currency rows. Sorting by TotalNum first brings each
        // title together with the rows of its group, since both carry the same number; isTotal
        // then settles their order within the group.
        table.setSort(
            {{QStringLiteral("TotalNum"), true}, {QStringLiteral("isTotal"), true}}, QStringLiteral("ixisTotal"));
        table.first();
    }

private:
    struct Row {
        int group;
        int currency;
        QString name;
        double sum;
    };
    QList<Row> m_rows;
    QHash<std::pair<int, int>, int> m_index;
};

// Applies one rule part to one row: checks the direction, picks the currency and its name field,
// and adds the signed amount. An outgoing 30 adds 30 to an Out part but -30 to a Net part, so with
// an incoming 100 the three groups show 100, 30 and 70.
void contribute(TotalsAccumulator& acc, const Part& part, const SourceRow& row, bool in)
{
    if ((part.when == When::In && !in) || (part.when == When::Out && in))
        return;
    const bool business = part.cur == Cur::Business;
    const QVariant currency = row.value(business ? "Id_CurrencyBsn" : "Id_CurrencyOper");
    const QVariant amount = row.value(part.field);
    // A row without a currency or with an empty or zero amount makes no entry, so a currency with
    // nothing but zeros does not appear. One whose amounts cancel out does appear, with the sum 0.
    if (isNullish(currency) || isNullish(amount) || valueAsFloat(amount) == 0)
        return;
    const char* nameField = business ? "CurrencyBsnName"
        : part.cur == Cur::Oper      ? "CurrencyOperShortName"
                                     : "CurrencyOperName";
    // Only Net turns the sign. In and Out parts add the amount as stored, because their group
    // already tells the direction.
    const double sign = part.when == When::Net && !in ? -1 : 1;
    acc.add(part.group, currency, row.value(nameField), valueAsFloat(amount) * sign);
}

// The field order is the value order of both appendRecord calls in writeTo; change them together.
// The first three fields stay Null in a title row, and TotalName stays Null in a currency row.
QList<FieldDef> totalsFields()
{
    return {{QStringLiteral("id_Currency"), FieldType::Integer}, {QStringLiteral("Sum"), FieldType::Float},
        {QStringLiteral("CurrencyName"), FieldType::String, 20}, {QStringLiteral("isTotal"), FieldType::Boolean},
        {QStringLiteral("TotalNum"), FieldType::Integer}, {QStringLiteral("TotalName"), FieldType::String, 50}};
}

bool isTitleRow(const RecordRef& r)
{
    return r.asBoolean(u"isTotal");
}

// The absolute value in the format, "-" before a negative one.
QString signedText(const QString& format, double v)
{
    // Formatting the absolute value and trimming it first keeps the minus right against the first
    // digit, whatever padding the format gives.
    const QString text = formatNumber(format, std::abs(v)).trimmed();
    return v < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

TfArcSumm::TfArcSumm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fArcSumm"));
    for (ClientDataSet* t : {&cdsTotalSum, &cdsFinSum, &cdsWHSum, &cdsSvcSum, &cdsOfferSum, &cdsRateCHSum})
        t->createDataSet(totalsFields());
    // CalcTotals fills this table by position: the three key fields id_Goods, id_Raw and id_ExtRaw
    // must stay next to each other from index 2 on, in that order.
    cdsWHAmount.createDataSet({{QStringLiteral("isTotal"), FieldType::Boolean},
        {QStringLiteral("isIn"), FieldType::Boolean}, {QStringLiteral("id_Goods"), FieldType::Integer},
        {QStringLiteral("id_Raw"), FieldType::Integer}, {QStringLiteral("id_ExtRaw"), FieldType::Integer},
        {QStringLiteral("id_Service"), FieldType::Integer}, {QStringLiteral("WareName"), FieldType::String, 255},
        {QStringLiteral("Amount"), FieldType::Float}, {QStringLiteral("id_Measure"), FieldType::Integer},
        {QStringLiteral("MeasureName"), FieldType::String, 20}});
    // Has no measure fields, which is why addAmountsGrid leaves out the measure column for this
    // table.
    cdsSvcAmount.createDataSet({{QStringLiteral("isTotal"), FieldType::Boolean},
        {QStringLiteral("isIn"), FieldType::Boolean}, {QStringLiteral("id_Service"), FieldType::Integer},
        {QStringLiteral("WareName"), FieldType::String, 255}, {QStringLiteral("Amount"), FieldType::Float}});
    cdsSumm.createDataSet(
        {{QStringLiteral("AFName"), FieldType::String, 255}, {QStringLiteral("ASumm"), FieldType::Float}});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split);

    grdSumm = new DataGrid(split);
    grdSumm->setObjectName(QStringLiteral("grdSumm"));
    grdSumm->setDataSet(&cdsSumm);
    GridColumn sum = ListColumn(QStringLiteral("ASumm"), QStringLiteral("Сумма"), 150);
    sum.text = [](const RecordRef& r, int) {
        const QVariant v = r.value(u"ASumm");
        return isNullish(v) ? QString() : signedText(QString::fromLatin1(kSumFormat), valueAsFloat(v));
    };
    grdSumm->setColumns({ListColumn(QStringLiteral("AFName"), QStringLiteral("Столбец"), 300), sum});
    popupOn(grdSumm, QString());
    // Listed for its layout only. It is not in m_totals, so it neither shifts the names of the
    // totals grids nor goes into ExportAllToExcel.
    m_allGrids.append({grdSumm, grdSumm->objectName()});

    tabs = new QTabWidget(split);
    tabs->setTabPosition(QTabWidget::South);
    const auto addTab = [this](ClientDataSet& table, const QString& caption) {
        tabs->addTab(addTotalsGrid(table, caption), caption);
    };
    const auto addTwoGroups = [this](ClientDataSet& sums, ClientDataSet& amounts, const QString& caption) {
        // Created without a parent; the addTab call below hands the page to the tab widget, which
        // then owns it.
        auto* page = new QSplitter(Qt::Vertical);
        auto* top = new QGroupBox(QStringLiteral("Суммы"), page);
        (new QVBoxLayout(top))->addWidget(addTotalsGrid(sums, caption));
        auto* bottom = new QGroupBox(QStringLiteral("Количества"), page);
        (new QVBoxLayout(bottom))->addWidget(addAmountsGrid(amounts, caption));
        tabs->addTab(page, caption);
    };
    // The order of these six calls is binding: addTotalsGrid names each grid by how many came
    // before it, and the block titles below are given out by the same position.
    addTab(cdsTotalSum, QStringLiteral("Итоги"));
    addTab(cdsFinSum, QStringLiteral("Финансы"));
    addTwoGroups(cdsWHSum, cdsWHAmount, QStringLiteral("Склад"));
    addTwoGroups(cdsSvcSum, cdsSvcAmount, QStringLiteral("Услуги"));
    addTab(cdsOfferSum, QStringLiteral("Взаимозачеты"));
    addTab(cdsRateCHSum, QStringLiteral("Курсовые изменения"));

    // These differ from the tab captions for the warehouse and service tabs, because the export of
    // all totals contains just the sums of those tabs, not their quantities.
    const QString blocks[] = {QStringLiteral("Итоги"), QStringLiteral("Финансы"), QStringLiteral("Склад - суммы"),
        QStringLiteral("Услуги - суммы"), QStringLiteral("Взаимозачеты"), QStringLiteral("Курсовые изменения")};
    for (int i = 0; i < m_totals.size(); ++i)
        m_totals[i].blockTitle = blocks[i];
}

TfArcSumm::~TfArcSumm()
{
    // Saved here because the child grids still exist at this point; QWidget deletes them after
    // this body has run.
    saveLayouts();
}

// Builds the grid of one totals table and registers it in m_totals and m_allGrids. The grid starts
// without a parent and gets one when the caller puts it in a tab or a layout.
DataGrid* TfArcSumm::addTotalsGrid(ClientDataSet& table, const QString& caption)
{
    static const char* const names[] = {"grdTotal", "grdFin", "grdWH", "grdSvc", "grdOffer", "grdRateCH"};
    auto* grid = new DataGrid;
    // Uses the count before this grid is appended, so the first call gets grdTotal and the third
    // grdWH. The name is also part of the layout key, and a seventh totals grid needs a seventh
    // name here.
    grid->setObjectName(QString::fromLatin1(names[m_totals.size()]));
    grid->setDataSet(&table);
    grid->setTitleButtons(false);
    GridColumn sum = ListColumn(QStringLiteral("Sum"), QStringLiteral("Сумма"), 180);
    sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
    sum.text = [](const RecordRef& r, int) {
        // A title row has no sum of its own, so its title is shown in the sum column and its
        // currency cell stays blank.
        if (isTitleRow(r))
            return r.asString(u"TotalName");
        const QVariant v = r.value(u"Sum");
        return isNullish(v) ? QString() : FormatSum(valueAsFloat(v));
    };
    GridColumn cur = ListColumn(QStringLiteral("CurrencyName"), QStringLiteral("Валюта"));
    cur.text = [](const RecordRef& r, int) { return isTitleRow(r) ? QString() : r.asString(u"CurrencyName"); };
    grid->setColumns({sum, cur});
    grid->setCellStyleHook([grid](const CellInfo& info, CellStyle& style) {
        if (!isTitleRow(info.record))
            return;
        QFont f = grid->font();
        f.setBold(true);
        style.font = f;
        // The current cell keeps its usual background, so the user can still see where the cursor
        // stands on a title row.
        if (!info.current)
            style.background = grid->palette().color(QPalette::Button);
    });
    popupOn(grid, caption);
    m_totals.append({&table, grid, caption, {}});
    m_allGrids.append({grid, grid->objectName()});
    return grid;
}

DataGrid* TfArcSumm::addAmountsGrid(ClientDataSet& table, const QString& caption)
{
    // The table's address decides the kind of grid: the warehouse table gets the measure column
    // and its own object name, any other table is treated as services.
    const bool withMeasure = &table == &cdsWHAmount;
    auto* grid = new DataGrid;
    grid->setObjectName(withMeasure ? QStringLiteral("grdWHAmount") : QStringLiteral("grdSvcAmount"));
    grid->setDataSet(&table);
    grid->setTitleButtons(false);
    QList<GridColumn> cols{ListColumn(QStringLiteral("WareName"), QStringLiteral("Наименование"), 300),
        ListColumn(QStringLiteral("Amount"), QStringLiteral("Количество"))};
    // Must come before the measure column is appended, as last() is still the amount column here.
    cols.last().look = ValueLook::Quantity;
    if (withMeasure)
        cols.append(ListColumn(QStringLiteral("MeasureName"), QStringLiteral("Единица измерения")));
    grid->setColumns(cols);
    popupOn(grid, caption);
    // Not added to m_totals, so quantities are left out of ExportAllToExcel and can be exported
    // only from this grid's own menu.
    m_allGrids.append({grid, grid->objectName()});
    return grid;
}

void TfArcSumm::popupOn(DataGrid* grid, const QString& title)
{
    // Without this policy Qt does not emit customContextMenuRequested and the menu would not open.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->view(), &QWidget::customContextMenuRequested, grid, [this, grid, title](const QPoint& pos) {
        QMenu menu;
        QAction* a = menu.addAction(QStringLiteral("Экспортировать в Excel"));
        // The menu is built anew on each request, so the state matches the data at that moment.
        a->setEnabled(grid->dataSet() && grid->dataSet()->isActive() && !grid->dataSet()->isEmpty());
        // exec returns null when the menu is closed without a choice, which ends here too.
        if (menu.exec(grid->view()->viewport()->mapToGlobal(pos)) != a)
            return;
        try {
            ExportGridToSheet(*grid, title);
        } catch (const std::exception&) {
            // A single grid's export leaves the workbook as far as it got.
        }
    });
}

// Refills the totals and quantity tables from the source. The tables are emptied first, so an
// inactive or empty source leaves blank tabs rather than the previous figures. The flags choose
// which tabs are filled; the first one is always calculated. An incoming finance row of kind 2,
// for example, counts in the first tab and, if SummFinance is set, in the finance tab as well.
void TfArcSumm::CalcTotals(ClientDataSet& source, int flags)
{
    for (ClientDataSet* t :
        {&cdsTotalSum, &cdsFinSum, &cdsWHSum, &cdsSvcSum, &cdsOfferSum, &cdsRateCHSum, &cdsWHAmount, &cdsSvcAmount})
        t->emptyDataSet();
    if (!source.isActive() || source.isEmpty())
        return;

    std::array<TotalsAccumulator, std::size(kTabs)> acc;
    std::map<std::tuple<int, int, int>, int> amountRows; // (key kind, key, measure) -> row
    SourceRow row(source);
    const int n = source.recordCount();
    for (int r = 0; r < n; ++r) {
        row.setRow(r);
        const int kind = int(valueAsInteger(row.value("OperVid")));
        // Any non-zero OperTypeIn means incoming; zero means outgoing.
        const bool in = valueAsInteger(row.value("OperTypeIn")) != 0;
        for (size_t t = 0; t < std::size(kTabs); ++t) {
            const TabRule& rule = kTabs[t];
            // For a tab with a bit, the flag must be set and the kind listed. An empty kinds list
            // would therefore take no rows here; only bit 0 makes a tab take all kinds.
            if (rule.bit
                && (!(flags & rule.bit) || std::find(rule.kinds.begin(), rule.kinds.end(), kind) == rule.kinds.end()))
                continue;
            for (const Part& part : rule.parts)
                contribute(acc[t], part, row, in);
        }
        const double amount = valueAsFloat(row.value("AmountOper"));
        // Quantities are kept for kind 1 only, while the sums of the warehouse tab also take kind
        // 101.
        if ((flags & SummWarehouse) && kind == 1) {
            const char* const keys[] = {"Id_Goods", "id_Raw", "id_ExtRaw"};
            // The three keys are tried one by one, and a row with more than one of them filled
            // counts under each.
            for (int k = 0; k < 3; ++k) {
                const QVariant key = row.value(keys[k]);
                if (isNullish(key))
                    continue;
                const QVariant measure = row.value("id_Measure");
                // The key kind is part of the identity, so goods 7 and raw 7 stay apart. So is the
                // measure: amounts of one item in different units are never added together.
                const auto id = std::make_tuple(k, int(valueAsInteger(key)), int(valueAsInteger(measure)));
                if (!amountRows.count(id)) {
                    // The count before the append is the zero-based position of the new record;
                    // setRecNo counts from 1, hence the + 1 below.
                    amountRows.emplace(id, cdsWHAmount.recordCount());
                    QVariantList values{false, false, nullValue(), nullValue(), nullValue(), nullValue(),
                        row.value("WareName"), 0.0, measure, row.value("MeasureName")};
                    // Puts the key in its own field: k = 0 fills id_Goods at index 2, k = 2 fills
                    // id_ExtRaw at index 4. The other keys stay Null.
                    values[2 + k] = key;
                    cdsWHAmount.appendRecord(values);
                }
                cdsWHAmount.setRecNo(amountRows.at(id) + 1);
                cdsWHAmount.edit();
                // Keeps a net quantity: 10 in and 4 out leave 6, and more out than in gives a
                // negative amount. Direction lies in the sign alone, as isIn is always false in
                // this table.
                cdsWHAmount.setValue(u"Amount", cdsWHAmount.asFloat(u"Amount") + (in ? amount : -amount));
                cdsWHAmount.post();
            }
        }
        // Services are not merged: each row with a service and a non-zero amount gets its own
        // record, with the amount unsigned and the direction in isIn.
        if ((flags & SummServices) && kind == 3 && amount != 0 && !isNullish(row.value("id_Service")))
            cdsSvcAmount.appendRecord({false, in, row.value("id_Service"), row.value("WareName"), amount});
    }
    // Must follow the order of kTabs, because accumulator, table and titles are paired by index.
    ClientDataSet* const tables[] = {&cdsTotalSum, &cdsFinSum, &cdsWHSum, &cdsSvcSum, &cdsOfferSum, &cdsRateCHSum};
    for (size_t t = 0; t < std::size(kTabs); ++t)
        acc[t].writeTo(*tables[t], kTabs[t].titles);
    cdsWHAmount.first();
    cdsSvcAmount.first();
    tabs->setCurrentIndex(0);
}

// Fills the column list with one sum for each floating-point column of the given grid. It reads by
// row number, so it does not step the grid's cursor through the records. With no data set, or an
// inactive one, the list stays empty.
void TfArcSumm::CalcColumnSums(DataGrid& grid)
{
    cdsSumm.emptyDataSet();
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->isActive())
        return;
    const QList<GridColumn>& cols = grid.model()->columns();
    for (int c = 0; c < cols.size(); ++c) {
        // A negative index marks a column with no field behind it, which has nothing to add.
        // Columns whose title contains the budget prefix are passed over even when they are
        // floating-point.
        const int field = grid.model()->fieldOfColumn(c);
        if (field < 0 || ds->field(field).def.type != FieldType::Float
            || cols[c].title.contains(QStringLiteral("Бюджет|")))
            continue;
        double sum = 0;
        for (int r = 0; r < ds->recordCount(); ++r)
            sum += valueAsFloat(ds->valueAt(r, field));
        cdsSumm.appendRecord({cols[c].title, sum});
    }
    cdsSumm.first();
}

// Writes one grid as a block from the given row: an optional title, a header line, then the data.
// Starting at row 1 with a title, the title stands in row 1, the header in row 2 and the first
// record in row 3.
void TfArcSumm::writeGrid(XlsxNewBook& book, DataGrid& grid, int row, const QString& title) const
{
    if (!title.trimmed().isEmpty()) {
        book.setText(row, 1, title);
        book.style(row, 1).bold = true;
        book.style(row, 1).fontSize = 12;
        // From here on row means the header line, and record r goes to row + 1 + r. Without a
        // title the header takes the starting row itself.
        ++row;
    }
    DataGridExportSource source(grid);
    const QList<ExportColumn> cols = source.columns();
    const int n = int(cols.size());
    for (int j = 0; j < n; ++j)
        if (!cols[j].title.trimmed().isEmpty())
            book.setText(row, j + 1, cols[j].title);
    const ClientDataSet* ds = grid.dataSet();
    // Negative for a table without this field, such as the column sums; the bold marking of total
    // rows is then skipped.
    const int totalField = ds->fieldIndex(u"isTotal");
    const int rows = source.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < n; ++j) {
            const ExportColumn& c = cols[j];
            if (c.title.trimmed().isEmpty())
                continue;
            const QVariant v = source.value(r, j);
            // Only a filled floating-point value without a text hook is stored as a number. Hooked
            // columns go out as displayed, which keeps the group titles shown in the sum column.
            if (c.hasTextHook || c.type != FieldType::Float || isNullish(v))
                book.setText(row + 1 + r, j + 1,
                    c.type == FieldType::Boolean ? (v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет"))
                                                 : source.displayText(r, j));
            else
                book.setNumber(row + 1 + r, j + 1, valueAsFloat(v));
        }
        if (totalField >= 0 && valueAsInteger(ds->valueAt(r, totalField)) != 0)
            book.styleRange({row + 1 + r, 1, row + 1 + r, n}, [](XlsxCellStyle& s) { s.bold = true; });
    }
    // With no columns the range would end before its first column, so no styling is done. The
    // border spans the header and all records; the title above stays outside it.
    if (n > 0) {
        book.styleRange({row, 1, row + rows, n}, [](XlsxCellStyle& s) { s.border = true; });
        book.styleRange({row, 1, row, n}, [](XlsxCellStyle& s) { s.bold = true; });
    }
}

void TfArcSumm::ExportGridToSheet(DataGrid& grid, const QString& title)
{
    RequireExcel();
    XlsxNewBook book;
    writeGrid(book, grid, 1, title);
    book.autoFitColumns(100);
    // The grid of column sums passes an empty title, so its workbook gets the general name.
    const QString path = NewWorkbookPath(title.trimmed().isEmpty() ? QStringLiteral("Суммы операций") : title);
    book.save(path);
    OpenWorkbookForUser(path);
}

// Puts the totals blocks one under another on a single sheet. Errors are reported with the export
// message in front, unlike the export of one grid from its menu, where standard exceptions are
// swallowed.
void TfArcSumm::ExportAllToExcel()
{
    WaitCursor wait;
    try {
        RequireExcel();
        XlsxNewBook book;
        int row = 1;
        for (const TabGrid& t : std::as_const(m_totals)) {
            // Empty tabs are left out, but the overall totals are written even when empty, so the
            // workbook always has at least that block.
            if (t.table != &cdsTotalSum && t.table->isEmpty())
                continue;
            writeGrid(book, *t.grid, row, t.blockTitle);
            // The 2 covers the title and header lines: a block of 3 records starting at row 1 ends
            // in row 5, and the next one starts at row 6. This relies on each block having a
            // non-empty title.
            row += t.table->recordCount() + 2;
        }
        book.autoFitColumns(100);
        const QString path = NewWorkbookPath(QStringLiteral("Суммы операций"));
        book.save(path);
        OpenWorkbookForUser(path);
    } catch (const SilentAbort&) {
        // Passed on unchanged and caught ahead of the other handlers, so a silent abort does not
        // turn into a visible export error.
        throw;
    } catch (const UserError& e) {
        throw UserError(kExportError + QStringLiteral("\r\n") + e.text());
    } catch (const std::exception& e) {
        throw UserError(kExportError + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
    }
}

// Sets the registry key for the host window and loads each grid's layout from it. It has to be
// called after construction, when m_allGrids is filled; the same key is later used for saving.
void TfArcSumm::loadLayouts(const QString& windowName)
{
    m_layoutKey = QString::fromLatin1(kRegRoot) + windowName + QLatin1Char('\\') + QStringLiteral("TfArcSumm");
    // The grid name follows the class name with no separator, so the key ends in
    // TfArcSummgrdTotal, for instance. Adding one would leave the layouts already stored unread.
    for (const auto& [grid, name] : std::as_const(m_allGrids))
        LoadGridLayout(grid, m_layoutKey + name);
}

void TfArcSumm::saveLayouts() const
{
    // An empty key means loadLayouts was never called, so there is no window to save under and
    // nothing is written.
    if (m_layoutKey.isEmpty())
        return;
    for (const auto& [grid, name] : std::as_const(m_allGrids))
        SaveGridLayout(grid, m_layoutKey + name);
}

} // namespace qrt::client
