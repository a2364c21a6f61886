/*
 * Draws a card of operations over a period as a grid with an income and an expense column per
 * currency, plus optional columns the user picks. readCard lets prepareCard set up cdsCard, opens
 * it and hands over to BuildGrid, which takes balances and currencies from the leading service
 * rows into ColModel, lays out the columns, writes operations and totals, then groups rows and
 * fits the footer. Column settings live in the registry under a key that normally follows the
 * business, so they are saved before SetBusiness switches it and before Refresh rereads.
 * ExportForClient reads the finished grid, not the dataset.
 */
#include "CurrencyCard.h"

#include "ActionGuard.h"
#include "CardLists.h"
#include "ClientConfig.h"
#include "Clock.h"
#include "ExcelTemplate.h"
#include "RegistrySettings.h"
#include "ReportGridTools.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "ValueFormats.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"
#include "uDM.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString ccKAmountMask = QString::fromLatin1(kSumFormat);

// The optional columns every card offers, in their first order.
struct ccStdColumn {
    const char16_t* caption;
    const char* field;
    const char16_t* flag; // the provider's switch while it is visible
};
const ccStdColumn ccKStdColumns[]
    = {{u"Комментарий", "OpComment", u"@OpComment"}, {u"Представитель", "ReprName", u"@Repr"},
        {u"Баланс", "TotalRez", u"@CalcRez"}, {u"Осн. платежа/накладная", "Imp_PayBasic", u"@Imp_PayBasic"},
        {u"Пл. поручение/Счет фактура", "AccInv_PayAssignment", u"@AccInv_PayAssignment"},
        {u"Договор", "Contract", u"@Contract"}, {u"Свой объект", "SrcName", u"@Src"}};

// A Decimal passes through with its own scale, while other values go through a double at scale 4.
// A caller that needs one scale for both has to rescale the result, as BuildGrid does for Summ1
// and Summ2.
Decimal ccToDecimal(const QVariant& v)
{
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>();
    return Decimal::fromDouble(valueAsFloat(v), 4);
}

QString ccAmount(const Decimal& d)
{
    return formatNumber(ccKAmountMask, d);
}

// Decides in BuildGrid whether an optional column is formatted as an amount; a type not listed
// here is shown as plain text.
bool ccIsNumericField(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Bcd || t == FieldType::Integer || t == FieldType::SmallInt
        || t == FieldType::LargeInt;
}

QString ccDayText(const QDate& d)
{
    return DayText(d);
}

} // namespace

// DateMenuPeriod switches on an item's position in this list, so moving or inserting an entry
// means renumbering the cases there.
const QStringList& DateMenuItems()
{
    static const QStringList items{QStringLiteral("Все время"), QStringLiteral("Сегодня"), QStringLiteral("Вчера"),
        QStringLiteral("С начала недели"), QStringLiteral("С начала месяца"), QStringLiteral("С начала квартала"),
        QStringLiteral("Прошлая неделя"), QStringLiteral("Прошлый месяц")};
    return items;
}

// Returns false and leaves from and to alone for a text without a case, and the menu handler then
// does not touch the date edits.
bool DateMenuPeriod(const QString& item, const QDate& today, QDate& from, QDate& to)
{
    const QDate monday = WeekStart(today.startOfDay()).date();
    const QDate monthStart(today.year(), today.month(), 1);
    switch (DateMenuItems().indexOf(item)) {
    case 1:
        from = to = today;
        return true;
    case 2:
        from = to = today.addDays(-1);
        return true;
    case 3:
        from = monday;
        to = today;
        return true;
    case 4:
        from = monthStart;
        to = today;
        return true;
    case 5:
        // Integer division finds the quarter's first month: for August (8 - 1) / 3 = 2, and 2 * 3
        // + 1 = 7, so the period starts on the 1st of July.
        from = QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
        to = today;
        return true;
    case 6:
        // Seven full days: if the current week starts on the 12th, the period runs from the 5th to
        // the 11th.
        from = monday.addDays(-7);
        to = from.addDays(6);
        return true;
    case 7:
        // Both ends are counted from the first of this month, so month lengths need no care: any
        // day in March gives the 1st of February to its last day, leap years included.
        from = monthStart.addMonths(-1);
        to = monthStart.addDays(-1);
        return true;
    default:
        return false;
    }
}

// Leaves the bare number of a cell, balance lines included, by cutting out their captions, dates
// and currency name. The two captions must stay the same text that BuildGrid and writeTotals put
// into the grid, otherwise the date in them would remain beside the amount.
QString CardCopyValue(const QString& cellText, const QDate& from, const QDate& to, const QString& currency)
{
    QString text = cellText;
    text.remove(QStringLiteral("Входящий остаток на ") + ccDayText(from));
    text.remove(QStringLiteral("Исходящий остаток на ") + ccDayText(to));
    if (!currency.isEmpty())
        text.remove(currency);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    const double v = TextToFloatAny(text.trimmed());
    // A zero gives empty text, and onGridMenu keeps the copy item disabled for it.
    if (v == 0)
        return {};
    return formatNumber(QStringLiteral("### ### ### ##0.##"), v).trimmed();
}

// Creates the actions, filters and column model but does not lay the filter controls out; the
// derived constructor does, as in TObjectCard. A non-empty fixedModelBusiness replaces the
// business id in modelKey, so one set of columns then serves whatever business is shown.
TCurrencyCard::TCurrencyCard(const QString& className, const QString& caption, const QString& placeKey,
    const QString& formName, const QString& fixedModelBusiness)
    : TGridReport(className, caption, placeKey)
    , m_formName(formName)
    , m_fixedModelBusiness(fixedModelBusiness)
{
    cdsCard.setSource(ServerProviders());
    cdsCur.setSource(ServerProviders());
    cdsCur.setProviderName(QStringLiteral("dsCur2"));
    cdsExtDataDict.setSource(ServerProviders());
    cdsExtDataDict.setProviderName(QStringLiteral("dsExtDataDict"));

    // The handler is captured by value because the connection outlives this call. Handlers such as
    // ExportForClient can throw, and Qt does not support exceptions leaving a slot, so they are
    // started through ActionGuard::run.
    const auto add = [this](const char* name, const QString& text, auto fn) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [fn] { ActionGuard::run(fn); });
        return a;
    };
    aExportSmp = add("aExportSmp", QStringLiteral("Экспорт для клиента"), [this] { ExportForClient(); });
    aSettings = add("aSettings", QStringLiteral("Настройка"), [this] { Settings(); });
    ToolBar1->addAction(aExportSmp);
    ToolBar1->addAction(aSettings);
    aExpAll = add("aExpAll", QStringLiteral("Открыть все"), [this] {
        AdvStringGrid1->expandAll();
        aProp->setEnabled(false);
    });
    aClpsAll = add("aClpsAll", QStringLiteral("Закрыть все"), [this] {
        AdvStringGrid1->collapseAll();
        aProp->setEnabled(false);
    });
    miCopyToCB = add("miCopyToCB", QStringLiteral("Копировать значение"), [this] { copyValue(); });

    CheckBox1 = new QCheckBox(QStringLiteral("По группам"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    const QVariant grp = LoadRegValue(QString::fromLatin1(kRegRoot) + m_formName, QStringLiteral("Grp"));
    if (!isNullish(grp))
        CheckBox1->setChecked(grp.toLongLong() != 0);
    const auto followBox = [this] {
        aExpAll->setEnabled(CheckBox1->isChecked());
        aClpsAll->setEnabled(CheckBox1->isChecked());
    };
    connect(CheckBox1, &QCheckBox::toggled, this, followBox);
    // toggled fires on a change only, and the saved state was restored before the connect, so the
    // two actions get their first state from this direct call.
    followBox();

    lcCur = new QComboBox(this);
    lcCur->setObjectName(QStringLiteral("lcCur"));
    // Stands here until SetBusiness fills the list; its invalid data is read by
    // CurrencyFilterValue as Null.
    lcCur->addItem(QStringLiteral("все"), QVariant());
    lcCur->setMinimumWidth(120);
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Refresh(); }); });
    btnDate = new QPushButton(QStringLiteral("Дата"), this);
    pmSetDate = new QMenu(this);
    pmSetDate->setObjectName(QStringLiteral("pmSetDate"));
    for (const QString& item : DateMenuItems())
        pmSetDate->addAction(item, this, [this, item] {
            QDate from = dtFrom->date();
            QDate to = dtTo->date();
            if (DateMenuPeriod(item, Clock::today(), from, to)) {
                dtFrom->setDate(from);
                dtTo->setDate(to);
            }
        });
    btnDate->setMenu(pmSetDate);

    ColModel.Grid = AdvStringGrid1;
    // Columns 0 to 3 lead the grid (a narrow one, then type, date and number), which is why the
    // currency pairs start at column 4 throughout this card.
    ColModel.LastLeadCol = 3;
    registerColumns();
    AdvStringGrid1->setColumnCount(1);
    AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Drops the handlers connected to this signal so far, so that a right click reaches onGridMenu
    // alone.
    disconnect(AdvStringGrid1, &QWidget::customContextMenuRequested, nullptr, nullptr);
    connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { onGridMenu(pos); });
    PopupMenu1->addAction(miCopyToCB);
}

// The columns are written only if SetBusiness has loaded some, which keepModel checks. The
// grouping switch is written regardless, as 1 or 0, to the place the constructor reads it from.
TCurrencyCard::~TCurrencyCard()
{
    keepModel();
    SaveRegValue(QVariant(qint64(CheckBox1->isChecked() ? 1 : 0)), QString::fromLatin1(kRegRoot) + m_formName,
        QStringLiteral("Grp"));
}

// addWidget reparents lcCur to the new row, so a second call would pull the box out of the first
// one. The caller has to put the returned row into its layout.
QWidget* TCurrencyCard::makeCurrencyRow()
{
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Валюта:"), row));
    h->addWidget(lcCur);
    return row;
}

// Built anew from m_business on each call: for business 12 the name passed to regKey is "qqq12".
// Whoever saves columns must do so while m_business still holds the business they belong to.
QString TCurrencyCard::modelKey() const
{
    const QString bsn
        = m_fixedModelBusiness.isEmpty() ? QString::number(valueAsInteger(m_business)) : m_fixedModelBusiness;
    return regKey(QStringLiteral("qqq") + bsn);
}

// Starts the list over with the standard columns. SetBusiness calls it before adding the columns
// of the dictionary, so those come after the standard ones.
void TCurrencyCard::registerColumns()
{
    ColModel.ClearColumns();
    for (const ccStdColumn& c : ccKStdColumns)
        ColModel.AddColumn(-1, QString::fromUtf16(c.caption), QString::fromLatin1(c.field), true);
}

// Null and the business already set are ignored, so callers can pass on what a lookup returned
// without checking it, and unchanged columns are not reloaded.
void TCurrencyCard::SetBusiness(const QVariant& business)
{
    if (isNullish(business) || valueAsInteger(business) == valueAsInteger(m_business))
        return;
    // Has to come before the assignment below: modelKey would otherwise name the new business, and
    // the old one's columns would overwrite its saved set.
    keepModel();
    m_business = business;
    ColModel.Clear();
    FillCurrencyFilter(cdsCur, *lcCur, business);
    registerColumns();
    OpenExtDataDict(cdsExtDataDict, business);
    // Indexed by Type, where 1 to 3 are used and slot 0 fills the gap: Type 2 with NumPrm 5 gives
    // the field name "Str5".
    static const char* const prefixes[] = {"", "Dig", "Str", "Date"};
    cdsExtDataDict.forEachRow([this](const RecordRef& r) {
        const qint64 type = r.asInteger(u"Type");
        // OpenExtDataDict asks for hidden values as well, so they are dropped here. The range
        // check keeps the index inside prefixes.
        if (!r.asBoolean(u"Visible") || type < 1 || type > 3)
            return;
        ColModel.AddColumn(-1, r.asString(u"ParName"),
            QString::fromLatin1(prefixes[type]) + QString::number(r.asInteger(u"NumPrm")), true);
    });
    // Comes after the last AddColumn, so that the saved settings meet the complete list of
    // columns.
    ColModel.LoadFromRegistry(modelKey());
    // From here on keepModel may write; before the first business there are no columns worth
    // keeping.
    m_businessModel = true;
}

void TCurrencyCard::keepModel()
{
    if (m_businessModel)
        ColModel.SaveToRegistry(modelKey());
}

QVariant TCurrencyCard::currencyFilter() const
{
    return CurrencyFilterValue(*lcCur);
}

// Index 0 is "все" and -1 means no selection; both are named "все" in the title.
QString TCurrencyCard::currencyFilterName() const
{
    return lcCur->currentIndex() > 0 ? lcCur->currentText() : QStringLiteral("все");
}

// Takes the visibility as it is at the moment of reading. The columns from the dictionary have no
// switch and are not reported to the provider here.
void TCurrencyCard::setCardOptionalParams()
{
    for (const ccStdColumn& c : ccKStdColumns)
        cdsCard.setParamIfExists(QString::fromUtf16(c.flag), ColModel.IsColumnVisible(QString::fromLatin1(c.field)));
}

// When prepareCard returns false the dataset stays closed, and BuildGrid still runs, so the rows
// of the previous card give way to a bare header.
void TCurrencyCard::readCard(const TParamBlnc& filter)
{
    Busy busy(this);
    m_filter = filter;
    cdsCard.close();
    const bool read = prepareCard(m_filter);
    if (read)
        cdsCard.open();
    BuildGrid();
}

QString TCurrencyCard::printTitle() const
{
    return titleName() + QStringLiteral(" (валюта ") + currencyFilterName() + QLatin1Char(')');
}

// Fills rows 0 to 2 for n currencies and v optional columns. Currency j has its income in column 4
// + 2j and its expense in 5 + 2j: with n = 2 and v = 1 the pairs take columns 4 to 7 and the
// optional column is 8.
void TCurrencyCard::writeHeader(int n, int v)
{
    TReportGrid& g = *AdvStringGrid1;
    g.mergeCells(0, 0, 3, 1);
    const QStringList lead{QStringLiteral("Тип"), QStringLiteral("Дата"), QStringLiteral("Номер")};
    for (int c = 1; c <= 3; ++c) {
        g.setCell(0, c, lead[c - 1], 4);
        g.mergeCells(0, c, 3, 1);
    }
    // Without currencies the caption would have to span zero columns, so it is left out.
    if (n > 0) {
        g.setCell(0, 4, QStringLiteral("Движение денежных средств"), 4);
        g.mergeCells(0, 4, 1, 2 * n);
    }
    for (int j = 0; j < n; ++j) {
        g.setCell(1, 4 + 2 * j, ColModel.GetCurrency(j)->Name, 4);
        g.mergeCells(1, 4 + 2 * j, 1, 2);
        g.setCell(2, 4 + 2 * j, QStringLiteral("Приход"), 4);
        g.setCell(2, 5 + 2 * j, QStringLiteral("Расход"), 4);
    }
    for (int k = 0; k < v; ++k) {
        const int col = 4 + 2 * n + k;
        g.setCell(0, col, ColModel.GetVisibleColumn(k)->Caption, 4);
        g.mergeCells(0, col, 3, 1);
    }
}

// Writes three rows starting at `row` and returns the row after them. With a footer BuildGrid
// calls it twice: for the card itself with `hidden` set, and for the footer that shows the
// figures. The grid must already have its final column count, which gives the span of the last
// line.
int TCurrencyCard::writeTotals(TReportGrid& g, int row, bool hidden)
{
    const int n = ColModel.CurrencyCount();
    const int last = g.columnCount() - 1;
    const int first = row;
    g.setCell(row, 1, QStringLiteral("Оборот"), 1);
    g.mergeCells(row, 1, 1, 3);
    g.setCell(row + 1, 1, QStringLiteral("Исходящее состояние повалютно"), 1);
    g.mergeCells(row + 1, 1, 1, 3);
    for (int j = 0; j < n; ++j) {
        const TCur_obj* c = ColModel.GetCurrency(j);
        // A turnover under half a hundredth leaves its cell empty: 0.004 is skipped, 0.01 is
        // written. The closing balance below is written even when it is zero, once per currency,
        // under the income column.
        if (std::abs(c->SummIn.toDouble()) >= 0.005)
            g.setCell(row, 4 + 2 * j, ccAmount(c->SummIn), 1);
        if (std::abs(c->SummOut.toDouble()) >= 0.005)
            g.setCell(row, 5 + 2 * j, ccAmount(c->SummOut), 1);
        g.setCell(row + 1, 4 + 2 * j, ccAmount(c->SaldoEnd), 1);
    }
    g.setCell(row + 2, 1,
        QStringLiteral("Исходящий остаток на ") + ccDayText(dtTo->date()) + QStringLiteral("    ")
            + ccAmount(ColModel.Summ2) + QLatin1Char(' ') + ColModel.CurName,
        1);
    g.mergeCells(row + 2, 1, 1, last);
    // Zero height hides the rows without removing them, because ExportForClient walks this grid
    // and takes the totals from it.
    if (hidden)
        for (int r = first; r < first + 3; ++r)
            g.setGridRowHeight(r, 0);
    return row + 3;
}

// Redraws from cdsCard as it stands, without asking the server, so Settings can call it on its
// own. Rows 0 to 2 are the header, 3 and 4 the opening balances, operations start at 5 and three
// totals rows follow. Ten operations make 5 + 10 + 3 = 18 rows, with the totals in 15 to 17.
void TCurrencyCard::BuildGrid()
{
    TReportGrid& g = *AdvStringGrid1;
    const TReportGrid::UpdateBlock batch(g);
    // No cell of an earlier build stays (a rebuilt grid keeps its rows' cells).
    g.setRowCount(0);
    g.setDefaultRowHeight(21);
    ColModel.ClearCurrencies();
    if (FooterGrid) {
        FooterGrid->setRowCount(0);
        FooterGrid->clearRowGroups();
    }
    // Goes together with the rows: buildGroups finds the end of the operations by rowOper, and
    // entries left from a longer card would make the totals rows look like operations.
    clearRowOpers();

    const bool open = cdsCard.isActive();
    // Starts past the last record, so a card with service rows alone ends up with no operations.
    int firstOper = open ? cdsCard.recordCount() : 0;
    if (open) {
        // Service rows have a negative NNN and must come first. Row -200 carries the opening and
        // closing balance of the whole card, and a -100 row the figures of one currency, which
        // gets a pair of columns. Other negative codes are passed over. The scan stops at the
        // first NNN of 0 or more, and from there on each record is drawn as an operation.
        const int nnn = cdsCard.requireField(u"NNN");
        for (int r = 0; r < cdsCard.recordCount(); ++r) {
            const RecordRef rec = cdsCard.recordAt(r);
            const qint64 kind = valueAsInteger(rec.value(nnn));
            if (kind >= 0) {
                firstOper = r;
                break;
            }
            if (kind == -200) {
                ColModel.Summ1 = ccToDecimal(rec.value(u"S1")).rescaled(4);
                ColModel.Summ2 = ccToDecimal(rec.value(u"S2")).rescaled(4);
                ColModel.CurName = rec.asString(u"CurrencyShortName");
            } else if (kind == -100) {
                ColModel.AddCurrency(int(rec.asInteger(u"Id_Currency_Offer")), rec.asString(u"CurrencyShortName"),
                    ccToDecimal(rec.value(u"SumOUT")), ccToDecimal(rec.value(u"SumIN")), ccToDecimal(rec.value(u"S2")),
                    ccToDecimal(rec.value(u"S1")));
            }
        }
    }
    const int n = ColModel.CurrencyCount();
    // An open but empty result is drawn as the header alone; one with nothing but service rows
    // still gets its balances and totals.
    const bool withRows = open && !cdsCard.isEmpty();
    const int operCount = withRows ? cdsCard.recordCount() - firstOper : 0;
    const int totalsInGrid = withRows ? 3 : 0;

    // The positions in the column model come from the previous build, whose number of currencies
    // may differ, so they are released before the grid is resized.
    ColModel.DetachColumns();
    g.setColumnCount(4 + 2 * n);
    // Loaded before VisibleCount is asked, since the number of optional columns sets the final
    // width of the grid.
    m_modelRead = ColModel.LoadFromRegistry(modelKey());
    const int v = ColModel.VisibleCount();
    g.setColumnCount(4 + 2 * n + v);
    g.setRowCount(withRows ? 5 + operCount + totalsInGrid : 3);
    g.setFixedRows(3);
    g.setColumnWidth(0, 8);
    for (int k = 0; k < v; ++k)
        ColModel.GetVisibleColumn(k)->GridColumn = 4 + 2 * n + k;
    // Loaded a second time now that the visible columns have their places in the resized grid.
    // m_modelRead stays true only if both loads returned true, and it chooses the sizing further
    // down.
    m_modelRead = ColModel.LoadFromRegistry(modelKey()) && m_modelRead;
    g.setColumnWidth(0, 8);
    writeHeader(n, v);
    const int last = g.columnCount() - 1;

    if (withRows) {
        g.setCell(3, 1,
            QStringLiteral("Входящий остаток на ") + ccDayText(dtFrom->date()) + QStringLiteral("    ")
                + ccAmount(ColModel.Summ1) + QLatin1Char(' ') + ColModel.CurName,
            1);
        g.mergeCells(3, 1, 1, last);
        g.setCell(4, 1, QStringLiteral("Входящее состояние повалютно"), 1);
        g.mergeCells(4, 1, 1, 3);
        for (int j = 0; j < n; ++j)
            g.setCell(4, 4 + 2 * j, ccAmount(ColModel.GetCurrency(j)->SaldoBeg), 4);

        // The fields of the visible optional columns, once.
        struct Bound {
            int field;
            int column;
            bool numeric;
            bool balance;
        };
        QList<Bound> bound;
        for (int k = 0; k < v; ++k) {
            const TColObj* c = ColModel.GetVisibleColumn(k);
            const int f = cdsCard.fieldIndex(c->Name);
            // A visible column whose field the result lacks gets no binding, and its cells stay
            // blank.
            if (f >= 0 && c->GridColumn >= 0)
                bound.append({f, c->GridColumn, ccIsNumericField(cdsCard.field(f).def.type),
                    c->Name.compare(QLatin1String("TotalRez"), Qt::CaseInsensitive) == 0});
        }
        const int fOper = cdsCard.requireField(u"id_Oper");
        const int fVid = cdsCard.requireField(u"OperVid");
        const int fMirr = cdsCard.requireField(u"is_Mirr");
        const int fIn = cdsCard.requireField(u"OperTypeIn");
        const int fCur = cdsCard.requireField(u"Id_Currency_Offer");
        const int fSum = cdsCard.requireField(u"OperSum_Offer");
        const int fDate = cdsCard.requireField(u"DateCreate");
        const int fNum = cdsCard.requireField(u"OperNum");
        int row = 5;
        for (int r = firstOper; r < cdsCard.recordCount(); ++r, ++row) {
            const RecordRef rec = cdsCard.recordAt(r);
            TOperDate op;
            // Null becomes -1, the value Refresh compares with to see whether there is an
            // operation to go back to.
            op.id_Oper = isNullish(rec.value(fOper)) ? -1 : int(valueAsInteger(rec.value(fOper)));
            op.OperVid = int(valueAsInteger(rec.value(fVid)));
            op.is_Mirr = valueAsInteger(rec.value(fMirr)) != 0;
            op.OperTypeIn = valueAsInteger(rec.value(fIn)) != 0;
            op.Id_Currency_Offer = rec.value(fCur);
            // Marks the grid row as an operation. buildGroups and ExportForClient rely on this to
            // tell operations from balance and totals rows.
            setRowOper(row, op);
            g.setImage(row, 1, OperKindImage(op.OperVid));
            g.setCell(row, 2, ccDayText(rec.value(fDate).toDateTime().date()));
            g.setCell(row, 3, valueAsString(rec.value(fNum)));
            if (!isNullish(op.Id_Currency_Offer)) {
                // A negative column means the currency has none in this grid; the sum is then not
                // shown, though the rest of the row is.
                const int col = ColModel.GetCurrencyCol(int(valueAsInteger(op.Id_Currency_Offer)), op.OperTypeIn);
                if (col >= 0) {
                    Decimal sum = ccToDecimal(rec.value(fSum));
                    // The column already tells income from expense, so the sign is dropped: -12550
                    // units at scale 2 are shown as 125.50.
                    if (sum.units() < 0)
                        sum = Decimal(-sum.units(), sum.scale());
                    g.setCell(row, col, ccAmount(sum));
                }
            }
            for (const Bound& b : bound) {
                const QVariant value = rec.value(b.field);
                // A Null number leaves the cell blank, so that it differs from a real zero.
                if (b.numeric)
                    g.setCell(
                        row, b.column, isNullish(value) ? QString() : ccAmount(ccToDecimal(value)), b.balance ? 5 : 0);
                else
                    g.setCell(row, b.column, valueAsString(value));
            }
        }
        writeTotals(g, row, FooterGrid != nullptr);
        if (FooterGrid) {
            // Sized before the call, because writeTotals merges its last line over the column
            // count it finds.
            FooterGrid->setColumnCount(g.columnCount());
            FooterGrid->setRowCount(3);
            writeTotals(*FooterGrid, 0, false);
        }
    }

    // With saved settings just the currency pairs are fitted to their contents, so the optional
    // columns keep what was loaded. Without them the whole grid is fitted.
    if (m_modelRead) {
        for (int j = 0; j < n; ++j) {
            g.autoSizeColumn(4 + 2 * j);
            g.autoSizeColumn(5 + 2 * j);
        }
    } else {
        g.autoSizeColumns(10);
        g.autoSizeRows();
    }
    g.setColumnWidth(0, 8);
    buildGroups();
    // The opening balances in rows 3 and 4 stay in view with the header while operations scroll. A
    // card without data has three rows and keeps three fixed.
    if (g.rowCount() > 5) {
        g.setFixedRows(5);
        if (v > 0)
            g.mergeCells(4, 4 + 2 * n, 1, v);
    }
    fitFooter();
    aProp->setEnabled(operCount > 0);
    refreshSum();
}

// Works in two passes over the operation rows: equal numbers first, if groupsByNumber allows it,
// then runs of rate differences among the rows still ungrouped. The range ends at the first row
// without rowOper, so the totals never fall into a group.
void TCurrencyCard::buildGroups()
{
    TReportGrid& g = *AdvStringGrid1;
    g.clearRowGroups();
    const int first = 5;
    int end = first;
    while (end < g.rowCount() && rowOper(end))
        ++end;
    if (groupsByNumber()) {
        // Joins neighbours only, and never rows with an empty number. Numbers 7, 7, 7, 8 from row
        // 5 on give one group of rows 5 to 7, and row 8 stays single.
        for (int r = first; r < end;) {
            const QString num = g.cellText(r, 3);
            int e = r + 1;
            while (!num.isEmpty() && e < end && g.cellText(e, 3) == num)
                ++e;
            if (e - r > 1)
                g.addRowGroup(r, e - 1);
            r = e;
        }
    }
    // A run of rate differences with the operation after it.
    for (int r = first; r < end;) {
        if (rowOper(r)->OperVid != -1 || g.isGroupHead(r) || g.inGroupBody(r)) {
            ++r;
            continue;
        }
        int e = r;
        // Moves on while the current row is a difference, so the run takes in the first other
        // operation: OperVid -1, -1, 2 in rows 5 to 7 become one group 5 to 7. A single difference
        // at the very end has nothing to join and stays alone.
        while (e + 1 < end && rowOper(e)->OperVid == -1 && !g.isGroupHead(e + 1) && !g.inGroupBody(e + 1))
            ++e;
        if (e > r)
            g.addRowGroup(r, e);
        r = e + 1;
    }
    g.collapseAll();
}

// Keeps the footer's columns in line with the card's. A total can be longer than the amounts above
// it, so each currency column takes the wider of the two widths in both grids: 80 in the card and
// 95 in the footer give 95 in both.
void TCurrencyCard::fitFooter()
{
    if (!FooterGrid)
        return;
    TReportGrid& g = *AdvStringGrid1;
    TReportGrid& f = *FooterGrid;
    for (int c = 0; c < g.columnCount() && c < f.columnCount(); ++c)
        f.setColumnWidth(c, g.columnWidth(c));
    for (int j = 0; j < ColModel.CurrencyCount(); ++j)
        for (int c : {4 + 2 * j, 5 + 2 * j}) {
            f.autoSizeColumn(c, 10);
            const int w = std::max(f.columnWidth(c), g.columnWidth(c));
            f.setColumnWidth(c, w);
            g.setColumnWidth(c, w);
        }
    f.setFixedHeight(3 * f.defaultRowHeight() + 4);
}

// The current operation is remembered by its id, not by its row, since rereading can move it or
// leave it out; in the latter case the selection is not restored.
void TCurrencyCard::Refresh()
{
    // BuildGrid loads the columns back from the registry, so changes made in the grid must be
    // written before the reread or they would be lost.
    keepModel();
    const int id = currentOperId();
    PeriodToFilter(m_filter);
    LoadData(m_filter);
    if (id != -1) {
        const int row = findOperRow(id);
        // buildGroups ends with the groups collapsed, so the heads above the row are opened before
        // it is made current.
        if (row >= 0) {
            for (int r = row; r >= 0; --r)
                if (AdvStringGrid1->isGroupHead(r) && r < row)
                    AdvStringGrid1->setGroupExpanded(r, true);
            AdvStringGrid1->setCurrentRow(row);
        }
    }
}

void TCurrencyCard::Settings()
{
    if (!EditGridColumns(ColModel))
        return;
    // Saved before the redraw, because BuildGrid loads the same key again and would undo the
    // edits. When EditGridColumns returns false, nothing is saved or redrawn.
    ColModel.SaveToRegistry(modelKey());
    BuildGrid();
}

// The value to copy travels in the menu item's own text, between quotes, where copyValue picks it
// up. The text and the enabled state are reset first, so a click outside the cells or on a cell
// without an amount leaves nothing to copy.
void TCurrencyCard::onGridMenu(const QPoint& pos)
{
    const QModelIndex i = AdvStringGrid1->indexAt(pos);
    miCopyToCB->setText(QStringLiteral("Копировать значение"));
    miCopyToCB->setEnabled(false);
    if (i.isValid()) {
        const QString value = CardCopyValue(
            AdvStringGrid1->displayText(i.row(), i.column()), dtFrom->date(), dtTo->date(), ColModel.CurName);
        if (!value.isEmpty()) {
            miCopyToCB->setText(QStringLiteral("Копировать \"") + value + QLatin1Char('"'));
            miCopyToCB->setEnabled(true);
        }
    }
    PopupMenu1->popup(AdvStringGrid1->viewport()->mapToGlobal(pos));
}

// Takes what follows the first quote in the item's text; with no quote there is no value and the
// clipboard is left alone. An & in menu text marks a shortcut letter, so it is removed. Formatting
// again drops the spaces between thousands: "1 250" is copied as 1250.
void TCurrencyCard::copyValue()
{
    QString text = miCopyToCB->text();
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    if (quote < 0)
        return;
    text = text.mid(quote + 1);
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('&'));
    const double v = TextToFloatAny(text);
    if (v != 0)
        text = formatNumber(QStringLiteral("0.##"), v);
    QGuiApplication::clipboard()->setText(text.trimmed());
}

TObjectCard::TObjectCard(const QString& className, const QString& caption, const QString& placeKey,
    const QString& formName, const QString& objectCaption, const QString& exportPrefix, bool withGroups)
    : TCurrencyCard(className, caption, placeKey, formName)
    , m_exportPrefix(exportPrefix)
{
    // Having a FooterGrid is what makes BuildGrid hide the totals rows in the card and repeat them
    // below it.
    FooterGrid = new TReportGrid(this);
    FooterGrid->setObjectName(QStringLiteral("FooterGrid"));
    if (withGroups) {
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(aExpAll);
        PopupMenu1->addAction(aClpsAll);
    } else {
        // Hidden, not deleted, because the base destructor still reads the box to save its state.
        CheckBox1->hide();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("с"), QStringLiteral("по")));
    top->addWidget(BitBtn2);
    top->addWidget(btnDate);
    if (withGroups)
        top->addWidget(CheckBox1);
    top->addSpacing(12);
    top->addWidget(new QLabel(objectCaption, this));
    edObjName = new QLineEdit(this);
    edObjName->setObjectName(QStringLiteral("edObjName"));
    edObjName->setReadOnly(true);
    edObjName->setMinimumWidth(220);
    top->addWidget(edObjName);
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    top->addWidget(BitBtn1);
    top->addWidget(makeCurrencyRow());
    top->addStretch();
    mainLayout()->addLayout(top);
    finishLayout(FooterGrid);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickObject(); }); });
}

QString TObjectCard::titleName() const
{
    return edObjName->text();
}

// Acts only with the ReadOneObj switch on and no id given yet. `only` is a member of the data
// module that looks the object up; when it returns false, id stays Null, and setCardParams will
// report that there is no object.
void TObjectCard::takeOnlyObject(QVariant& id, OnlyObject only)
{
    if (!Switches().ReadOneObj || !isNullish(id))
        return;
    QVariant name, found, bsnName, bsn;
    if ((DM().*only)(name, found, bsnName, bsn)) {
        id = found;
        edObjName->setText(name.toString());
        SetBusiness(bsn);
    }
}

// Asks the server only while the name box is empty, so code that switches to another object must
// set or clear the box first. Argument 0 is the id sent; 1 comes back with the name and 2 with the
// business.
void TObjectCard::nameObject(const QVariant& id, const QString& call)
{
    if (!edObjName->text().isEmpty() || isNullish(id))
        return;
    const RpcCallResult r = CallServerFull(call, {id, QVariant(), QVariant()});
    edObjName->setText(r.args.value(1).toString());
    SetBusiness(r.args.value(2));
}

// Sets the parameters in any case, with Null for a missing object, and returns whether there is
// one. This fits what readCard expects of prepareCard, where false keeps the dataset closed.
bool TObjectCard::setCardParams(const TParamBlnc& f, QStringView objectParam, const QVariant& id)
{
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(objectParam, isNullish(id) ? nullValue() : id);
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    setCardOptionalParams();
    return !isNullish(id);
}

QString TObjectCard::exportTitle() const
{
    return m_exportPrefix + edObjName->text() + QStringLiteral(" за период ") + ccDayText(dtFrom->date())
        + QLatin1Char('-') + ccDayText(dtTo->date());
}

// The client's workbook: per row the expense (sum, currency), the balance
// and the income (sum, currency), read from the card's own columns.
QString TCurrencyCard::ExportForClient()
{
    const TReportGrid& g = *AdvStringGrid1;
    const QString title = printTitle();
    // Called outside the try block, so an error from it is not wrapped into the export message
    // below.
    RequireExcel();
    WaitCursor wait;
    try {
        XlsxNewBook book;
        const auto bordered = [](XlsxCellStyle& s) {
            s.border = true;
            s.vAlign = XlsxCellStyle::VCenter;
        };
        const auto centred = [](XlsxCellStyle& s) {
            s.border = true;
            s.hAlign = XlsxCellStyle::HCenter;
            s.vAlign = XlsxCellStyle::VCenter;
        };
        // The sheet counts rows and columns from 1: the title goes to row 1, the header to rows 3
        // and 4, and the data starts at row 5.
        book.setText(3, 1, QStringLiteral("Расход"));
        book.merge({3, 1, 3, 2});
        book.setText(3, 3, QStringLiteral("Баланс"));
        book.merge({3, 3, 4, 3});
        book.setText(3, 4, QStringLiteral("Приход"));
        book.merge({3, 4, 3, 5});
        book.styleRange({3, 1, 3, 5}, centred);
        book.styleRange({4, 1, 4, 5}, bordered);
        const QStringList sub{QStringLiteral("Сумма"), QStringLiteral("Валюта"), QString(), QStringLiteral("Сумма"),
            QStringLiteral("Валюта")};
        for (int c = 0; c < 5; ++c)
            if (!sub[c].isEmpty())
                book.setText(4, c + 1, sub[c]);

        // Stays -1 while the balance column is not visible, and operations are then exported with
        // an empty balance.
        int balanceCol = -1;
        for (int k = 0; k < ColModel.VisibleCount(); ++k)
            if (ColModel.GetVisibleColumn(k)->Name.compare(QLatin1String("TotalRez"), Qt::CaseInsensitive) == 0)
                balanceCol = ColModel.GetVisibleColumn(k)->GridColumn;
        const auto clean = [](QString t) {
            return t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        };
        int row = 5;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            // A text merged from column 1 over more than three columns is a balance line across
            // the grid and becomes one centred line. "Оборот" and the balances by currency are
            // merged over exactly three, so they go on to the lines per currency.
            if (g.inHorizontalMerge(r, 1) && g.baseCell(r, 1).x() == 1 && g.columnSpan(r, 1) > 3) {
                book.merge({row, 1, row, 5});
                book.setText(row, 1, clean(g.displayText(r, 1)));
                book.styleRange({row, 1, row, 5}, centred);
                ++row;
                continue;
            }
            // One line per currency the row has an ccAmount in; the row's own
            // caption (or the operation's balance) in the balance column.
            const QString caption
                = rowOper(r) ? (balanceCol >= 0 ? g.cellText(r, balanceCol) : QString()) : clean(g.displayText(r, 1));
            bool written = false;
            for (int j = 0; j < ColModel.CurrencyCount(); ++j) {
                const QString in = g.cellText(r, 4 + 2 * j);
                const QString out = g.cellText(r, 5 + 2 * j);
                if (in.isEmpty() && out.isEmpty())
                    continue;
                const QString name = ColModel.GetCurrency(j)->Name;
                if (!out.isEmpty()) {
                    book.setValue(row, 1, GridCellToExcelValue(out, QStringLiteral("0.##")));
                    book.setText(row, 2, name);
                }
                if (!in.isEmpty()) {
                    book.setValue(row, 4, GridCellToExcelValue(in, QStringLiteral("0.##")));
                    book.setText(row, 5, name);
                }
                // The caption goes on the first line only: "Оборот" with sums in two currencies
                // makes two lines, and the second has an empty middle cell.
                if (!written)
                    book.setValue(row, 3, GridCellToExcelValue(caption, QStringLiteral("0.##")));
                book.styleRange({row, 1, row, 5}, bordered);
                written = true;
                ++row;
            }
            // A row with a caption but no sums still gets a line of its own, while a row with
            // neither is left out.
            if (!written && !caption.isEmpty()) {
                book.setValue(row, 3, GridCellToExcelValue(caption, QStringLiteral("0.##")));
                book.styleRange({row, 1, row, 5}, bordered);
                ++row;
            }
        }
        // Captions and amounts share these columns, so the number format is given just to cells
        // that really hold a number.
        for (int r = 5; r < row; ++r)
            for (int c : {1, 3, 4})
                if (valueKind(book.value(r, c)) == ValueKind::Double)
                    book.style(r, c).numFormat = QStringLiteral("#,##0.00");
        book.autoFitColumns(100);
        // Written after autoFitColumns, so that a long title does not stretch the first column.
        book.setText(1, 1, title);
        book.style(1, 1).bold = true;
        book.style(1, 1).fontSize = 14;
        const QString path = NewWorkbookPath(title.trimmed());
        book.save(path);
        OpenWorkbookForUser(path);
        return path;
    } catch (const SilentAbort&) {
        // Caught ahead of std::exception so that it passes on unchanged and gets no export error
        // text.
        throw;
    } catch (const std::exception& e) {
        throw UserError(QStringLiteral("Произошла ошибка при выгрузке данных в Excel") + QLatin1Char('\n')
            + ActionGuard::errorText(e));
    }
}

} // namespace qrt::client
