/*
 * Shows one budget's year as a tree of sections and items with amounts by month, quarter and year.
 * Free functions decide columns, rows, periods and targets from plain values; the widget feeds
 * them its state. OpenBudget takes the rights and settings, then loadRows queries the server,
 * fills the model and sets column visibility, and a row is located by key. Edits go to the server
 * and come back by a reload, while deletion drops the row from the model directly. The menu, the
 * registry and loadRows share the marks in settings, and m_locating holds back the row rules while
 * code moves the current row.
 */
#include "frBJTree_v2.h"

#include "ActionGuard.h"
#include "BandedHeader.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "KeyParentModel.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "SharedHelpers.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frBJTree.h"
#include "uBJItemProp_v2.h"
#include "uBJSort.h"
#include "uBJTreeProp1.h"
#include "uBJdet.h"
#include "uBalanceSel.h"
#include "uDM.h"
#include "uMultiSelectAcc.h"
#include "uMultiSelectCA.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

// Gives the twelve month flags that loadRows sends as @M1 to @M12. A month is asked for when its
// mark is set and, under nonShowFuture, when it is not after currentMonth: with currentMonth 5 the
// flags of June to December are false whatever their marks say. Index 0 is January.
std::array<bool, 12> BJYearMonthsAsked(const BJYearSettings& s, int currentMonth)
{
    std::array<bool, 12> asked{};
    for (int n = 1; n <= 12; ++n)
        asked[n - 1] = s.month[n - 1] && !(s.nonShowFuture && n > currentMonth);
    return asked;
}

// Decides one column from its field name and band. monthBand is 1-12 for a month column and 0 for
// a quarter or the year; service is the service row's value in that column. Every test can only
// hide, so a column must pass all that concern it: S_PayQ2 needs the quarter mark, showSPay and,
// under nullCol, a nonzero service value.
bool BJYearColumnShown(
    const QString& field, int monthBand, const BJYearSettings& s, const QVariant& service, int currentMonth)
{
    // The nullCol mark acts only on quarter and year columns: there a null or zero service value
    // hides the column. Month columns follow their own mark and the future rule and never look at
    // service.
    bool shown = monthBand > 0 ? s.month[monthBand - 1] && (!s.nonShowFuture || monthBand <= currentMonth)
                               : !s.nullCol || (!isNullish(service) && service.toDouble() != 0);
    if (!shown)
        return false;
    // A quarter counts as future until its first month is reached, hence the limits 4, 7 and 10.
    // Q1 has no such limit because January is never later than the current month.
    const bool future = s.nonShowFuture;
    const auto has = [&field](const char* part) { return field.contains(QLatin1String(part)); };
    if (has("Q1") && !s.showQ[0])
        return false;
    if (has("Q2") && (!s.showQ[1] || (future && currentMonth < 4)))
        return false;
    if (has("Q3") && (!s.showQ[2] || (future && currentMonth < 7)))
        return false;
    if (has("Q4") && (!s.showQ[3] || (future && currentMonth < 10)))
        return false;
    if (has("Year") && !s.showYear)
        return false;
    // The field names are matched by part, so one mark governs a kind of column over all its
    // periods; PlanTotal3, PlanTotalQ1 and PlanTotalYear all answer to showPlanTotal.
    if ((has("PlanDelta") && !s.showPlan) || (has("PlanCorrect") && !s.showCorrect)
        || (has("PlanTotal") && !s.showPlanTotal) || (has("S_Pay") && !s.showSPay) || (has("TRez") && !s.showTRez)
        || (has("PRC") && !s.showPRC))
        return false;
    // This one is matched at the start of the name, because PlanDelta also contains "Delta" and
    // would otherwise vanish together with the deviation columns.
    return !(field.startsWith(QLatin1String("Delta")) && !s.showDelta);
}

// Tells whether nullRow may drop a row. Only order numbers 0 to 1000 qualify; rows outside that
// range stay even when blank. Null counts the same as zero, and only the four year values are
// looked at, so a single nonzero one keeps the row.
bool BJYearRowEmpty(int orderNum, const QVariant& planTotalYear, const QVariant& sPayYear, const QVariant& tRezYear,
    const QVariant& deltaYear)
{
    if (orderNum < 0 || orderNum > 1000)
        return false;
    for (const QVariant* v : {&planTotalYear, &sPayYear, &tRezYear, &deltaYear})
        if (!isNullish(*v) && v->toDouble() != 0)
            return false;
    return true;
}

// Turns a band into its first and last day. Band 0 (the name column) and bands from 17 up give the
// whole year.
std::pair<QDate, QDate> BJYearBandPeriod(int band, int year)
{
    // Bands 1-17: three months and their quarter, four times, then the year.
    if (band <= 0 || band >= 17)
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    // Bands run in groups of four, with pos 3 being the quarter itself. Band 6 gives quarter 1 and
    // pos 1, so month 1*3+1+1 = 5, 1 to 31 May; band 8 gives quarter 1 and pos 3, so it starts in
    // month 4 and runs from 1 April to 30 June.
    const int quarter = (band - 1) / 4;
    const int pos = (band - 1) % 4;
    const QDate first(year, pos == 3 ? quarter * 3 + 1 : quarter * 3 + pos + 1, 1);
    // Going to the first day of the next period and one day back gives the right month end, leap
    // years included.
    const QDate last = pos == 3 ? first.addMonths(3).addDays(-1) : first.addMonths(1).addDays(-1);
    return {first, last};
}

// Picks the registry key suffix. A budget id takes precedence over the business: budget 7 gives
// "BJ_7" if it has stored settings and an empty suffix if not, and the business is used only when
// there is no budget.
QString BJYearSettingsSuffix(int budget, int business, bool hasSett)
{
    if (budget > 0)
        return hasSett ? QStringLiteral("BJ_%1").arg(budget) : QString();
    if (business > 0)
        return QStringLiteral("BSN_%1").arg(business);
    return {};
}

// Finds the section that new rows go into: the current row if it is a section that is not fixed,
// otherwise its parent under the same conditions. The caption text is built apart from the section
// and may name a group even when no section was found, so callers must test section > 0 and not
// the text.
BJYearTarget BJYearTargetOf(const BJYearRowSection& current, const BJYearRowSection& parent)
{
    BJYearTarget t;
    const bool currentFits = current.exists && current.section > 0 && !current.fixed;
    if (currentFits)
        t.section = current.section;
    else if (parent.exists && parent.section > 0 && !parent.fixed)
        t.section = parent.section;
    if (!current.exists)
        return t;
    // The parent's name is used as soon as the current row does not fit and has a parent; a
    // top-level row that does not fit is named itself.
    const QString& name = !currentFits && parent.exists ? parent.name : current.name;
    t.text = QStringLiteral(" в группу \"") + name + u'"';
    return t;
}

// Starts from the shared BJMenuRules and overrides three results for the year view: adding
// subgroups and adding rows both need a target section and right 104, and marks are switched off.
BJMenuEnabling BJYearMenuRules(const BJTreeRow& row, const BJTreeRights& rights, bool hasTarget)
{
    BJMenuEnabling e = BJMenuRules(row, rights);
    e.group = hasTarget && rights.r104;
    e.adds = e.group;
    e.marks = false;
    return e;
}

namespace {

const QString kYearTreeKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TfBJTree_v2");
const QString kYearAmountFormat = QStringLiteral("### ### ### ##0.00");
// Captions and field suffixes of the 17 period bands, in step with each other: entry b belongs to
// band b + 1. A change to one table needs the same change in the other, and in the arithmetic of
// monthOfBand and BJYearBandPeriod.
const char* const kBandCaptions[] = {"Январь", "Февраль", "Март", "1 кв.", "Апрель", "Май", "Июнь", "2 кв.", "Июль",
    "Август", "Сентябрь", "3 кв.", "Октябрь", "Ноябрь", "Декабрь", "4 кв.", "весь год"};
const char* const kPeriodSuffix[]
    = {"1", "2", "3", "Q1", "4", "5", "6", "Q2", "7", "8", "9", "Q3", "10", "11", "12", "Q4", "Year"};
// Captions and field stems of the six columns in a band, also paired by index. Stem and suffix
// together make the server field, for example S_Pay and Q2 give S_PayQ2.
const char* const kColumnCaptions[] = {"План", "Коррекция", "Итого план", "Оплаты", "% исполнения", "Отклонение"};
const char* const kColumnFields[] = {"PlanDelta", "PlanCorrect", "PlanTotal", "S_Pay", "PRC", "Delta"};

// Band 1-17 of a period column: its month (1-12), 0 for a quarter or the year.
int monthOfBand(int band)
{
    // Every fourth band is a quarter, which leaves three months per group. Band 5 gives 4/4*3 + 0
    // + 1 = 4, April; band 7 gives 3 + 2 + 1 = 6, June; band 8 divides by four and gives 0.
    return band >= 1 && band <= 16 && band % 4 != 0 ? (band - 1) / 4 * 3 + (band - 1) % 4 + 1 : 0;
}

// Null reads as the fallback, so each caller can choose a value that cannot be mistaken for a real
// id or order number.
int intOf(const QVariant& v, int fallback)
{
    return isNullish(v) ? fallback : v.toInt();
}

// The check marks of the menu: (item name, caption, member).
struct SettingItem {
    const char* name;
    const char* caption;
    // Points into the BJYearSettings handed to settingItems, which must outlive every copy of this
    // pointer, the one held by the menu's handlers included.
    bool* mark;
};

// One table that ties each mark to its menu item, its registry value and its member. The name
// serves both as the action's object name and, with "Checked" appended, as the registry value
// name, so renaming an entry loses what was stored under the old name. The order is the menu
// order, and buildActions places its separators by position in it.
QList<SettingItem> settingItems(BJYearSettings& s)
{
    static const char* const monthNames[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
        "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    static const char* const itemNames[]
        = {"cbM1", "cbM2", "cbM3", "cbM4", "cbM5", "cbM6", "cbM7", "cbM8", "cbM9", "cbM10", "cbM11", "cbM12"};
    static const char* const quarterNames[] = {"cbShowQ1", "cbShowQ2", "cbShowQ3", "cbShowQ4"};
    static const char* const quarterCaptions[]
        = {"Отображать 1 кв.", "Отображать 2 кв.", "Отображать 3 кв.", "Отображать 4 кв."};
    QList<SettingItem> items = {{"cbNullRow", "Скрывать пустые строки", &s.nullRow},
        {"cbNullCol", "Скрыть пустые колонки", &s.nullCol}, {"cbShowPlan", "Показывать план", &s.showPlan},
        {"cbShowCorrect", "Показывать корректировку", &s.showCorrect},
        {"cbShowPlanTotal", "Показывать итоговый план", &s.showPlanTotal},
        {"cbShowS_Pay", "Показывать исполнение", &s.showSPay},
        {"cbShowPRC", "Показывать процент исполнения", &s.showPRC},
        {"cbShowDelta", "Показывать отклонение от плана", &s.showDelta},
        {"cbShowTRez", "Показывать остаток на конец периода", &s.showTRez},
        {"miNonShowFuture", "Не показывать будущее", &s.nonShowFuture}};
    for (int q = 0; q < 4; ++q)
        items.append({quarterNames[q], quarterCaptions[q], &s.showQ[size_t(q)]});
    items.append({"cbShowYear", "Отображать итоги года", &s.showYear});
    for (int m = 0; m < 12; ++m)
        items.append({itemNames[m], monthNames[m], &s.month[size_t(m)]});
    return items;
}

} // namespace

// Words for the period in captions: band 4 of 2024 gives "1 кв. 2024", and band 0 gives "год
// 2024". A year of zero or less is left out.
QString BJYearPeriodText(int band, int year)
{
    QString text = band >= 1 && band <= 17 ? QString::fromUtf8(kBandCaptions[band - 1]) : QStringLiteral("год");
    if (year > 0)
        text += u' ' + QString::number(year);
    return text;
}

// Builds the columns, the bands and the display rules before the tree sees the model, then the
// toolbar and menus, and only then loads the settings, since loading also ticks the items of
// pmSettings.
TfBJTree_v2::TfBJTree_v2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBJTree_v2"));
    m_model = new TKeyParentModel(this);
    QStringList captions{QStringLiteral("Название")};
    m_fields << QStringLiteral("Name");
    QList<TBandedHeader::Band> bands{{QString(), 0, 0}};
    // Lays out the name column and then 17 bands of six columns, with m_fields kept index for
    // index with the captions. Band 1 covers columns 1 to 6, band 5 (April) starts at column 25,
    // and the year band holds seven columns.
    for (int b = 0; b < 17; ++b) {
        const int first = int(m_fields.size());
        for (int c = 0; c < 6; ++c) {
            // The year band alone gets TRezYear, placed before the percentage column. The field
            // and its caption must be added together, or all later columns would shift against
            // their fields.
            if (b == 16 && c == 4) {
                captions << QString();
                m_fields << QStringLiteral("TRezYear");
            }
            captions << QString::fromUtf8(kColumnCaptions[c]);
            m_fields << QString::fromLatin1(kColumnFields[c]) + QString::fromLatin1(kPeriodSuffix[b]);
        }
        bands.append({QString::fromUtf8(kBandCaptions[b]), first, int(m_fields.size()) - 1});
    }
    m_model->setColumns(captions);
    m_model->setDisplay([this](const TKeyParentModel& m, const TKeyParentModel::Node& n, int column, int role) {
        const QVariant v = m.value(n, m_fields.value(column));
        const bool section = intOf(m.value(n, QStringLiteral("id_BJ_Tree")), 0) > 0;
        switch (role) {
        case Qt::DisplayRole:
            // The name is shown as it is; a null amount stays blank, so it can be told apart from
            // a zero, which is formatted.
            return column == 0 ? v
                : isNullish(v) ? QVariant()
                               : QVariant(formatValue(v, FieldType::Float, kYearAmountFormat));
        case Qt::TextAlignmentRole:
            return column == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        case Qt::DecorationRole:
            return column == 0 ? QVariant(BJRowIcon(m, n)) : QVariant();
        case Qt::FontRole:
            if (section) {
                QFont f;
                f.setBold(true);
                return QVariant(f);
            }
            return QVariant();
        case Qt::BackgroundRole:
            // In the row with order number 4000 an amount that is null or within 0.005 of zero
            // gets a cyan ground and a larger one red. This comes before the quarter test, so that
            // row keeps its colours in the quarter columns too.
            if (column > 0 && intOf(m.value(n, QStringLiteral("OrderNum")), 0) == 4000)
                return QVariant(
                    isNullish(v) || std::abs(v.toDouble()) <= 0.005 ? QColor(0, 215, 215) : QColor(255, 0, 0));
            // Among the field names built above only the quarter suffixes contain a capital Q, so
            // the letter is enough to find the grey columns.
            if (m_fields.value(column).contains(u'Q'))
                return QVariant(QColor(210, 210, 210));
            return QVariant();
        default:
            return QVariant();
        }
    });

    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    header = new TBandedHeader(tree);
    tree->setHeader(header);
    tree->setModel(m_model);
    header->setBands(bands);
    tree->setColumnWidth(0, 344);
    for (int c = 1; c < m_fields.size(); ++c)
        tree->setColumnWidth(c, 120);
    // m_hidden remembers the visibility between loads. TRezYear starts hidden and stays so until a
    // load brings a service row that lets it show.
    m_hidden = QVector<bool>(m_fields.size(), false);
    m_hidden[m_fields.indexOf(QStringLiteral("TRezYear"))] = true;
    tree->setColumnHidden(m_fields.indexOf(QStringLiteral("TRezYear")), true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    buildActions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(tree, 1);

    // While code moves the current row the rules are skipped; whoever sets m_locating calls
    // applyRowRules once at the end.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_locating)
            applyRowRules();
    });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        applyMenuRules();
        // The creating items and "Удалить" only on the name column.
        const bool names = tree->currentIndex().column() <= 0;
        for (QAction* a : {aNewBaseIn, aNewBaseOut, aNewGroup, aAddItem, aAddAcc, aAddCA, aDel})
            a->setVisible(names);
        pmTree->popup(tree->viewport()->mapToGlobal(p));
    });
    // The same action objects also sit in pmCreate, and aDel on the toolbar too, so hiding them
    // for this popup would leave them missing there unless they are shown again when it closes.
    connect(pmTree, &QMenu::aboutToHide, this, [this] {
        for (QAction* a : {aNewBaseIn, aNewBaseOut, aNewGroup, aAddItem, aAddAcc, aAddCA, aDel})
            a->setVisible(true);
    });
    connect(pmCreate, &QMenu::aboutToShow, this, [this] { applyMenuRules(); });
    loadSettings(QString());
    applyRowRules();
}

// Makes an action whose trigger calls the given member through ActionGuard::run, not directly. The
// object name is set from the first argument.
QAction* TfBJTree_v2::makeAction(const char* name, const char* caption, void (TfBJTree_v2::*run)())
{
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, run] { ActionGuard::run([this, run] { (this->*run)(); }); });
    return a;
}

// Creates the actions first, because the two menus and the toolbar share the same objects: a text,
// enabled state or visibility set on one of them shows in every place that holds it.
void TfBJTree_v2::buildActions()
{
    aNewBaseIn = makeAction("aNewBaseIn", "Создать базовую группу в доходах", &TfBJTree_v2::newBaseIn);
    aNewBaseOut = makeAction("aNewBaseOut", "Создать базовую группу в расходах", &TfBJTree_v2::newBaseOut);
    aNewGroup = makeAction("aNewGroup", "Добавить подгруппу", &TfBJTree_v2::newGroup);
    aAddCash = makeAction("aAddCash", "Добавить остатки денежных средств", &TfBJTree_v2::addCash);
    aAddItem = makeAction("aAddItem", "Добавить статью", &TfBJTree_v2::addItem);
    aAddAcc = makeAction("aAddAcc", "Добавить счета", &TfBJTree_v2::addAccounts);
    aAddCA = makeAction("aAddCA", "Добавить контрагентов", &TfBJTree_v2::addCounterparties);
    aClear = makeAction("aClear", "Очистить группу", &TfBJTree_v2::clearGroup);
    aDel = makeAction("aDel", "Удалить", &TfBJTree_v2::deleteRow);
    aOpenBranch = makeAction("aOpenBranch", "Открыть ветку", &TfBJTree_v2::openBranch);
    aCloseBranch = makeAction("aCloseBranch", "Закрыть ветку", &TfBJTree_v2::closeBranch);
    aOpenAll = makeAction("aOpenAll", "Открыть все", &TfBJTree_v2::openAll);
    aCloseAll = makeAction("aCloseAll", "Закрыть все", &TfBJTree_v2::closeAll);
    aDetail = makeAction("aDetail", "Детализация, ", &TfBJTree_v2::openDetail);
    aAccCard = makeAction("aAccCard", "Карточка счета, ", &TfBJTree_v2::accountCard);
    aSettlements = makeAction("aSettlements", "Взаиморасчеты, ", &TfBJTree_v2::settlements);
    aExportBranch = makeAction("aExportBranch", "Экспортировать ветку", &TfBJTree_v2::exportBranch);
    aEdit = makeAction("aEdit", "Редактировать", &TfBJTree_v2::editRow);
    aRefresh = makeAction("aRefresh", "Обновить", &TfBJTree_v2::Refresh);
    aExcel = makeAction("aExcel", "В Excel", &TfBJTree_v2::exportAll);
    aOrder = makeAction("aOrder", "Упорядочить", &TfBJTree_v2::orderRows);

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({aNewBaseIn, aNewBaseOut, aNewGroup});
    pmTree->addSeparator();
    pmTree->addActions({aAddItem, aAddAcc, aAddCA});
    pmTree->addSeparator();
    pmTree->addAction(aDel);
    pmTree->addSeparator();
    pmTree->addActions({aOpenBranch, aCloseBranch, aOpenAll, aCloseAll});
    pmTree->addSeparator();
    pmTree->addActions({aDetail, aAccCard, aSettlements});
    pmTree->addSeparator();
    pmTree->addActions({aExportBranch, aEdit});

    pmCreate = new QMenu(this);
    pmCreate->setObjectName(QStringLiteral("pmCreate"));
    pmCreate->addActions({aNewBaseIn, aNewBaseOut, aNewGroup});
    pmCreate->addSeparator();
    pmCreate->addAction(aAddCash);
    pmCreate->addSeparator();
    pmCreate->addActions({aAddItem, aAddAcc, aAddCA});
    pmCreate->addSeparator();
    pmCreate->addActions({aClear, aDel});

    tbCreate = new QToolButton(toolBar);
    tbCreate->setObjectName(QStringLiteral("tbCreate"));
    tbCreate->setText(QStringLiteral("Создать"));
    tbCreate->setPopupMode(QToolButton::InstantPopup);
    tbCreate->setMenu(pmCreate);
    toolBar->addWidget(tbCreate);
    toolBar->addSeparator();
    toolBar->addActions({aEdit, aDel, aRefresh, aExcel, aOrder});
    toolBar->addSeparator();

    pmSettings = new QMenu(this);
    pmSettings->setObjectName(QStringLiteral("pmSettings"));
    int index = 0;
    for (const SettingItem& item : settingItems(settings)) {
        // The positions split the settingItems list into empty rows and columns (0-1), kinds of
        // amount (2-8), the future mark (9), quarters and year (10-14) and months (15-26).
        // Inserting an entry moves these limits.
        if (index == 2 || index == 9 || index == 10 || index == 15)
            pmSettings->addSeparator();
        auto* a = pmSettings->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        // The handler copies the pointer itself, since item lives only as long as the loop.
        // Ticking an item changes the member and nothing else; the tree follows at the next load.
        bool* mark = item.mark;
        connect(a, &QAction::toggled, this, [mark](bool on) { *mark = on; });
        ++index;
    }
    auto* settingsButton = new QToolButton(toolBar);
    settingsButton->setText(QStringLiteral("Настройки"));
    settingsButton->setMenu(pmSettings);
    settingsButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(settingsButton);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral("Дата"), toolBar));
    cbDate = new QCheckBox(toolBar);
    cbDate->setObjectName(QStringLiteral("cbDate"));
    toolBar->addWidget(cbDate);
    deDate = new QDateEdit(toolBar);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setCalendarPopup(true);
    deDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    deDate->setSpecialValueText(QStringLiteral(" "));
    // The minimum date stands for "no date": Qt shows the special value text for it, and dateParam
    // and OpenBudget test for it.
    deDate->setMinimumDate(QDate(1900, 1, 1));
    deDate->setDate(deDate->minimumDate()); // no date until the first opening
    toolBar->addWidget(deDate);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral("Операция №   "), toolBar));
    edOper = new QLineEdit(toolBar);
    edOper->setObjectName(QStringLiteral("edOper"));
    edOper->setMaximumWidth(100);
    toolBar->addWidget(edOper);
}

// Keeps the marks of the budget that was open last; for earlier budgets OpenBudget stored them
// when switching away.
TfBJTree_v2::~TfBJTree_v2()
{
    storeSettings();
}

QString TfBJTree_v2::fieldOf(int column) const
{
    return m_fields.value(column);
}

// Ticks the menu items from settings, matching by object name so that separators are passed over.
// setChecked may fire toggled, which writes the same value back and so does no harm.
void TfBJTree_v2::syncMenu()
{
    QList<SettingItem> items = settingItems(settings);
    const QList<QAction*> actions = pmSettings->actions();
    for (QAction* a : actions)
        for (const SettingItem& item : items)
            if (a->objectName() == QLatin1String(item.name)) {
                const bool mark = *item.mark;
                a->setChecked(mark);
            }
}

// Reads the marks under one key. A missing value leaves its mark as it was, so the current marks
// carry over where nothing is stored; "true" in any case or "1" sets a mark, and other text clears
// it.
void TfBJTree_v2::loadSettings(const QString& suffix)
{
    const QString key = kYearTreeKey + suffix;
    for (const SettingItem& item : settingItems(settings)) {
        const QVariant v = LoadRegValue(key, QString::fromLatin1(item.name) + QStringLiteral("Checked"));
        if (!isNullish(v))
            *item.mark = v.toString().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || v.toString() == u"1";
    }
    syncMenu();
}

// Writes the marks under the key chosen by BJYearSettingsSuffix and, when a business is known,
// under that business's key as well. It takes m_budget and m_business as they stand, so it has to
// run before they change.
void TfBJTree_v2::storeSettings()
{
    const bool hasSett = m_budget > 0
        && !isNullish(LoadRegValue(kYearTreeKey + QStringLiteral("BJ_%1").arg(m_budget), QStringLiteral("HasSett")));
    const QString suffix = BJYearSettingsSuffix(m_budget, m_business, hasSett);
    if (m_business > 0 && m_budget > 0)
        SaveRegValue(1, kYearTreeKey + QStringLiteral("BJ_%1").arg(m_budget), QStringLiteral("HasSett"));
    const auto write = [this](const QString& key) {
        for (const SettingItem& item : settingItems(settings))
            SaveRegValue(*item.mark ? QStringLiteral("True") : QStringLiteral("False"), key,
                QString::fromLatin1(item.name) + QStringLiteral("Checked"));
    };
    if (!suffix.isEmpty())
        write(kYearTreeKey + suffix);
    if (m_business > 0)
        write(kYearTreeKey + QStringLiteral("BSN_%1").arg(m_business));
}

// Gives a null value when the box is clear or the date is still the minimum, so that the query
// gets no date.
QVariant TfBJTree_v2::dateParam() const
{
    if (!cbDate->isChecked() || deDate->date() == deDate->minimumDate())
        return {};
    return DayBound(QDateTime(deDate->date(), QTime(0, 0)), true);
}

// The id begins as null, and OperNumToID gets the text of the number field together with it to
// fill in.
QVariant TfBJTree_v2::operParam() const
{
    QVariant id;
    OperNumToID(edOper->text(), id);
    return id;
}

// Opens a budget for a year. The position says which row to go to: a positive one is a section id,
// -1 means none, and other values are an item id with the sign turned, so -57 looks for item 57.
void TfBJTree_v2::OpenBudget(int year, int position, int budget, int business)
{
    m_year = year;
    // The rights are asked anew at each opening and before the current row is cleared, because
    // clearing it can run applyRowRules, which uses them.
    m_r104 = Server().hasRight(104, business);
    m_r102 = Server().hasRight(102, business);
    m_r103 = Server().hasRight(103, business);
    if (deDate->date() == deDate->minimumDate()) {
        deDate->setDate(QDate::currentDate());
        cbDate->setChecked(false);
    }
    tree->setCurrentIndex(QModelIndex());
    // Only a change of budget swaps the settings. The old marks are stored while m_budget still
    // names the old budget; reversed, they would land under the new budget's key. Reopening the
    // same budget keeps the marks in memory, including those ticked since the last load.
    if (budget != m_budget) {
        storeSettings();
        m_budget = budget;
        m_business = business;
        const bool hasSett = budget > 0
            && !isNullish(LoadRegValue(kYearTreeKey + QStringLiteral("BJ_%1").arg(budget), QStringLiteral("HasSett")));
        loadSettings(BJYearSettingsSuffix(budget, business, hasSett));
    } else {
        m_business = business;
    }
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    m_locating = true;
    if (position > 0)
        LocateRow(kBJNoKey, position);
    else if (position != -1)
        LocateRow(-position, kBJNoKey);
    m_locating = false;
    applyRowRules();
}

// Queries the budget with the current marks, date and operation, filters the rows locally and
// hands them to the model. It does not touch the current row or expansion on purpose; callers
// restore those afterwards.
void TfBJTree_v2::loadRows()
{
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBJTree2"));
    rows.setParam(u"@id_BJ_Obj", m_budget);
    rows.setParam(u"@isDeb", QVariant());
    rows.setParam(u"@Mode", 1);
    rows.setParam(u"@id_Oper", operParam());
    rows.setParam(u"@DateRep", dateParam());
    const std::array<bool, 12> asked = BJYearMonthsAsked(settings, QDate::currentDate().month());
    for (int m = 1; m <= 12; ++m)
        rows.setParam(QStringLiteral("@M%1").arg(m), asked[size_t(m - 1)]);
    rows.open();
    // The service row and, when asked, the empty rows leave the local rows only.
    QVariantList service;
    // Runs from the last record to the first, since a deletion renumbers the records after it and
    // a forward loop would skip one.
    for (int i = rows.recordCount(); i >= 1; --i) {
        rows.setRecNo(i);
        const int order = intOf(rows.value(u"OrderNum"), 0);
        // The record with order -99999 carries the per-column values that decide visibility. They
        // are collected in m_fields order, so service[c] belongs to column c, and the record is
        // removed so it never shows as a row.
        if (order == -99999) {
            for (const QString& f : m_fields)
                service << rows.value(f);
            rows.deleteRecord();
        } else if (settings.nullRow
            && BJYearRowEmpty(order, rows.value(u"PlanTotalYear"), rows.value(u"S_PayYear"), rows.value(u"TRezYear"),
                rows.value(u"DeltaYear"))) {
            rows.deleteRecord();
        }
    }
    m_model->load(rows, QStringLiteral("id_BJ_Tree"), QStringLiteral("PID"));
    // Without the service row the columns keep the visibility of the last load.
    if (!service.isEmpty())
        applyColumns(service);
    for (int c = 0; c < m_hidden.size(); ++c)
        tree->setColumnHidden(c, m_hidden[c]);
}

// Works out m_hidden from the service values; loadRows then applies it to the view. It begins at
// column 1, so the name column is never hidden.
void TfBJTree_v2::applyColumns(const QVariantList& service)
{
    const int month = QDate::currentDate().month();
    for (int c = 1; c < m_fields.size(); ++c) {
        const TBandedHeader::Band* band = header->bandOf(c);
        // The band number is the distance from the start of the header's band array, so bandOf
        // must return a pointer into that same array. Column 25 lies in band 5, which monthOfBand
        // turns into month 4.
        const int b = band ? int(band - header->bands().data()) : 0;
        m_hidden[c] = !BJYearColumnShown(m_fields[c], monthOfBand(b), settings, service.value(c), month);
    }
    header->viewport()->update();
}

// Returns 0 both without a current cell and on the name column, which the period functions read as
// the whole year.
int TfBJTree_v2::focusedBand() const
{
    const QModelIndex i = tree->currentIndex();
    if (!i.isValid())
        return 0;
    const TBandedHeader::Band* band = header->bandOf(i.column());
    return band ? int(band - header->bands().data()) : 0;
}

int TfBJTree_v2::focusedMonth() const
{
    return monthOfBand(focusedBand());
}

// Moves to column 0 of the current row, as child rows and expansion hang on the first column in a
// Qt tree; focusedBand needs the real column and so reads the view itself.
QModelIndex TfBJTree_v2::currentIndex() const
{
    const QModelIndex i = tree->currentIndex();
    return i.isValid() ? i.siblingAtColumn(0) : i;
}

QVariant TfBJTree_v2::currentValue(const QString& field) const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_model->value(i, field) : QVariant();
}

// Makes the row current, selects it whole and scrolls to it. An invalid index just clears the
// current row.
void TfBJTree_v2::selectIndex(const QModelIndex& index)
{
    tree->setCurrentIndex(index);
    if (index.isValid()) {
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree->scrollTo(index);
    }
}

// Goes to the first row found whose item id or section id matches. The selection is cleared
// beforehand, so a key that is not found leaves no current row; with both keys negative the top
// row is taken.
void TfBJTree_v2::LocateRow(int itemKey, int sectionKey)
{
    tree->selectionModel()->clearSelection();
    tree->setCurrentIndex(QModelIndex());
    if (itemKey < 0 && sectionKey < 0) {
        selectIndex(m_model->index(0, 0));
        return;
    }
    const int n = m_model->findNode([&](const TKeyParentModel::Node& node) {
        // The fallback differs from kBJNoKey, so a row without an id cannot match a key that was
        // not given.
        return intOf(m_model->value(node, QStringLiteral("id_BJ_Item")), kBJNoKey - 1) == itemKey
            || intOf(m_model->value(node, QStringLiteral("id_BJ_Tree")), kBJNoKey - 1) == sectionKey;
    });
    if (n >= 0)
        selectIndex(m_model->indexOfNode(n));
}

// Gathers the current row for the shared rules. Missing ids become -2, so a test for > 0 tells an
// item from a section; without a current row the defaults are returned and current is not set.
BJTreeRow TfBJTree_v2::currentRow() const
{
    BJTreeRow r;
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return r;
    r.current = true;
    r.section = intOf(currentValue(QStringLiteral("id_BJ_Tree")), -2);
    r.item = intOf(currentValue(QStringLiteral("id_BJ_Item")), -2);
    r.fixed = intOf(currentValue(QStringLiteral("ExtID")), 0) == kBJFixed;
    r.account = !isNullish(currentValue(QStringLiteral("id_Acc")));
    r.counterparty = !isNullish(currentValue(QStringLiteral("id_ContrAgent")));
    r.hasChildren = m_model->rowCount(i) > 0;
    r.expanded = tree->isExpanded(i);
    return r;
}

// Resolves the target from the current row and its parent. A row that has an item id does not
// report its section, so an item falls through to the section it lies under.
BJYearTarget TfBJTree_v2::target() const
{
    const auto sectionOf = [this](const QModelIndex& i) {
        BJYearRowSection s;
        if (!i.isValid())
            return s;
        s.exists = true;
        if (isNullish(m_model->value(i, QStringLiteral("id_BJ_Item"))))
            s.section = intOf(m_model->value(i, QStringLiteral("id_BJ_Tree")), -1);
        s.fixed = intOf(m_model->value(i, QStringLiteral("ExtID")), 0) == kBJFixed;
        s.name = m_model->value(i, QStringLiteral("Name")).toString();
        return s;
    };
    const QModelIndex i = currentIndex();
    return BJYearTargetOf(sectionOf(i), sectionOf(i.isValid() ? i.parent() : QModelIndex()));
}

// Sets only the actions that follow the row on the toolbar. The remaining ones are brought up to
// date by applyMenuRules when a menu opens, which spares that work on each cursor move.
void TfBJTree_v2::applyRowRules()
{
    const BJRowEnabling e = BJRowChangeRules(currentRow(), {m_r104, m_r102, m_r103});
    aEdit->setEnabled(e.edit);
    aDel->setEnabled(e.remove);
    aOrder->setEnabled(e.order);
}

// Rebuilds captions and enabling just before a menu is shown. The captions are composed from their
// fixed beginning each time, so the group or period of an earlier opening does not pile up.
void TfBJTree_v2::applyMenuRules()
{
    const BJYearTarget t = target();
    const QString period = BJYearPeriodText(focusedBand(), m_year);
    aNewGroup->setText(QStringLiteral("Добавить подгруппу") + t.text);
    aAddItem->setText(QStringLiteral("Добавить статью") + t.text);
    aAddAcc->setText(QStringLiteral("Добавить счета") + t.text);
    aAddCA->setText(QStringLiteral("Добавить контрагентов") + t.text);
    aDetail->setText(QStringLiteral("Детализация, ") + period);
    aAccCard->setText(QStringLiteral("Карточка счета, ") + period);
    aSettlements->setText(QStringLiteral("Взаиморасчеты, ") + period);
    const BJMenuEnabling e = BJYearMenuRules(currentRow(), {m_r104, m_r102, m_r103}, t.section > 0);
    aNewBaseIn->setEnabled(e.baseGroups);
    aNewBaseOut->setEnabled(e.baseGroups);
    aNewGroup->setEnabled(e.group);
    for (QAction* a : {aAddItem, aAddAcc, aAddCA, aAddCash, aClear})
        a->setEnabled(e.adds);
    aDel->setEnabled(e.remove);
    aEdit->setEnabled(e.edit);
    aDetail->setEnabled(e.detail);
    aAccCard->setEnabled(e.accountCard);
    aSettlements->setEnabled(e.settlements);
    aOpenBranch->setEnabled(e.openBranch);
    aCloseBranch->setEnabled(e.closeBranch);
    aExportBranch->setEnabled(e.exportBranch);
}

// Reloads the budget and returns to the same row. The keys must be read before OpenBudget, which
// clears the current row and collapses the tree; only this one row is expanded again.
void TfBJTree_v2::Refresh()
{
    const QModelIndex i = currentIndex();
    const bool expanded = i.isValid() && tree->isExpanded(i);
    int itemKey = kBJNoKey;
    int sectionKey = kBJNoKey;
    if (i.isValid()) {
        // An item id goes first, and the section id is used only for rows without one, so that
        // just one of the two keys is searched for.
        const int item = intOf(currentValue(QStringLiteral("id_BJ_Item")), -1);
        if (item > 0)
            itemKey = item;
        else if (const int section = intOf(currentValue(QStringLiteral("id_BJ_Tree")), kBJNoKey); section != -1)
            sectionKey = section;
    }
    m_locating = true;
    try {
        // Position -1 keeps OpenBudget from locating a row, as that is done below with both kinds
        // of key. On an exception the flag is dropped, or the actions would stop following the
        // cursor.
        OpenBudget(m_year, -1, m_budget, m_business);
    } catch (...) {
        m_locating = false;
        throw;
    }
    // OpenBudget clears the flag when it ends, so it has to be raised again for this move.
    m_locating = true;
    LocateRow(itemKey, sectionKey);
    m_locating = false;
    if (expanded && currentIndex().isValid())
        tree->expand(currentIndex());
    applyRowRules();
}

// Reloads rows after an item was saved and goes to that item, which may be new. Unlike OpenBudget
// it does not ask for the rights again, and the tree ends up collapsed apart from what scrolling
// to the item opens.
void TfBJTree_v2::reopenOnItem(int item)
{
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    m_locating = true;
    LocateRow(item, kBJNoKey);
    m_locating = false;
    applyRowRules();
}

// Creates a section through the dialog: id goes in as -1 and is used afterwards to find the new
// row. Refresh returns to the old row first, so LocateRow has to follow it. A side of true means
// income, false expense.
void TfBJTree_v2::newSection(const QVariant& parent, bool side)
{
    int id = -1;
    if (!EditBJTree(id, m_budget, parent, side, m_business))
        return;
    Refresh();
    LocateRow(kBJNoKey, id);
    if (currentIndex().isValid())
        tree->expand(currentIndex());
}

void TfBJTree_v2::newBaseIn()
{
    newSection(QVariant(), true);
}

void TfBJTree_v2::newBaseOut()
{
    newSection(QVariant(), false);
}

// The subgroup takes its side from isDeb of the current row, so it stays on the same side as the
// group it goes under.
void TfBJTree_v2::newGroup()
{
    const int section = target().section;
    if (section > 0)
        newSection(section, currentValue(QStringLiteral("isDeb")).toBool());
}

// Opens the editor that fits the row. A section is reloaded with Refresh, an item with
// reopenOnItem. The account test comes first, so a row with both an account and a counterparty is
// edited as an account item.
void TfBJTree_v2::editRow()
{
    const BJTreeRow row = currentRow();
    if (row.item <= 0) {
        int id = row.section;
        if (id > 0 && EditBJTree(id, m_budget, QVariant(), false, m_business))
            Refresh();
        return;
    }
    int id = row.item;
    const int kind = row.account ? BJAccItem : row.counterparty ? BJCAItem : BJItem;
    if (EditBJItem_v2(id, m_business, kind, intOf(currentValue(QStringLiteral("PID")), -1),
            currentValue(QStringLiteral("isDeb")).toBool()))
        reopenOnItem(id);
}

// Creates an item in the target section. Without a target it raises a message, where the sibling
// commands simply return.
void TfBJTree_v2::addItem()
{
    const int section = target().section;
    if (section <= 0)
        throw UserError(QStringLiteral("Выберите группу бюджета"));
    int id = -1;
    if (EditBJItem_v2(id, m_business, BJItem, section, currentValue(QStringLiteral("isDeb")).toBool()))
        reopenOnItem(id);
}

// Collects the accounts chosen in the picker and adds them in one call. Nothing is sent when there
// is no target or the picker returns false; the sum of each pick stays 0.
void TfBJTree_v2::addAccounts()
{
    const int section = target().section;
    QList<BJPickedObject> picked;
    if (section <= 0 || !PickAccounts(m_business, [&](const QVariant& id, const QString& name) {
            picked.append({id, name, 0});
        }))
        return;
    // An account item takes its opening value from the balance.
    BJAddObjectItems(section, picked, true, true, 0);
    Refresh();
}

void TfBJTree_v2::addCounterparties()
{
    const int section = target().section;
    QList<BJPickedObject> picked;
    if (section <= 0 || !PickContrAgents(m_business, [&](const QVariant& id, const QString& name) {
            picked.append({id, name, 0});
        }))
        return;
    BJAddObjectItems(section, picked, false, false, 0);
    Refresh();
}

// Offers balance objects as of the budget's start date, which is asked from the server first, and
// passes the sums from the picker on with the ids.
void TfBJTree_v2::addCash()
{
    const int section = target().section;
    if (section <= 0)
        return;
    const QVariant start = CallServer(QStringLiteral("BJ_ObjDateStart"), {m_budget});
    QList<BJPickedObject> picked;
    if (!PickBalanceObjects(m_business, start, 4, [&](const QVariant& id, const QString& name, double sum) {
            picked.append({id, name, sum});
        }))
        return;
    BJAddObjectItems(section, picked, true, false, 4);
    Refresh();
}

// Deletes the direct children of the current row after a confirmation; the row itself stays.
void TfBJTree_v2::clearGroup()
{
    const QModelIndex group = currentIndex();
    if (!group.isValid())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите очистку"),
            QStringLiteral("Очистить группу \"") + currentValue(QStringLiteral("Name")).toString()
                + QStringLiteral("\"?"),
            false, QMessageBox::Warning, this))
        return;
    // The ids are gathered before the first server call, so the deletions do not depend on the
    // model. An item id is tested first, and rows with neither id are left out.
    QList<std::pair<bool, int>> children; // section?, id
    for (int r = 0; r < m_model->rowCount(group); ++r) {
        const QModelIndex c = m_model->index(r, 0, group);
        const int item = intOf(m_model->value(c, QStringLiteral("id_BJ_Item")), 0);
        const int section = intOf(m_model->value(c, QStringLiteral("id_BJ_Tree")), 0);
        if (item > 0)
            children.append({false, item});
        else if (section > 0)
            children.append({true, section});
    }
    // The whole loop is one body for RunInServerTrans, which gets a way to call the server by
    // member name; the reload comes only after it returns without an exception.
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&children] {
            for (const auto& [section, id] : children)
                CallServer(section ? QStringLiteral("BJ_TreeDel") : QStringLiteral("BJ_ItemDel"), {id});
        });
    Refresh();
}

// Deletes the current row after a confirmation whose wording depends on whether it is a group, an
// item or an object (account or counterparty).
void TfBJTree_v2::deleteRow()
{
    const BJTreeRow row = currentRow();
    if (!row.current)
        return;
    const QString what = row.item <= 0      ? QStringLiteral("Удалить группу ")
        : !row.account && !row.counterparty ? QStringLiteral("Удалить статью ")
                                            : QStringLiteral("Удалить объект ");
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            what + u'"' + currentValue(QStringLiteral("Name")).toString() + QStringLiteral("\"?"), false,
            QMessageBox::Warning, this))
        return;
    const QVariant result = row.item > 0 ? CallServer(QStringLiteral("BJ_ItemDel"), {row.item})
                                         : CallServer(QStringLiteral("BJ_TreeDel"), {row.section});
    // The server reports a refusal as -1; throwing here keeps the row in the tree.
    if (result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при удалении"));
    // The row is taken out of the model without a reload, so the expansion of the other branches
    // survives. The flag covers both the removal and the new selection, and the rules are applied
    // once when the row is settled.
    m_locating = true;
    selectIndex(BJRemoveRow(*m_model, currentIndex()));
    m_locating = false;
    tree->setFocus();
    applyRowRules();
}

// Passes just one real id and -1 for the other, which tells SortBJSiblings whether an item or a
// section is meant. The reload happens only when it returns true.
void TfBJTree_v2::orderRows()
{
    const BJTreeRow row = currentRow();
    const bool ok = row.item > 0 ? SortBJSiblings(row.item, -1) : SortBJSiblings(-1, row.section);
    if (ok)
        Refresh();
}

// An invalid index stands for the root, so the whole tree is exported; exportBranch passes the
// current row instead.
void TfBJTree_v2::exportAll()
{
    BJTreeToExcel(*m_model, *tree, QModelIndex(), QStringLiteral("Бюджет "), this);
}

void TfBJTree_v2::exportBranch()
{
    BJTreeToExcel(*m_model, *tree, currentIndex(), currentValue(QStringLiteral("Name")).toString(), this);
}

void TfBJTree_v2::openBranch()
{
    BJSetExpandedBelow(tree, currentIndex(), true);
}

void TfBJTree_v2::closeBranch()
{
    BJSetExpandedBelow(tree, currentIndex(), false);
}

void TfBJTree_v2::openAll()
{
    tree->expandAll();
}

void TfBJTree_v2::closeAll()
{
    tree->collapseAll();
}

// Opens the detail of the focused row and period. A section has no detail and is skipped.
void TfBJTree_v2::openDetail()
{
    const BJTreeRow row = currentRow();
    if (row.item <= 0 && !row.account && !row.counterparty)
        return;
    const QVariant account = currentValue(QStringLiteral("id_Acc"));
    const QVariant counterparty = currentValue(QStringLiteral("id_ContrAgent"));
    const QString text = row.account ? QStringLiteral("по счету ")
        : row.counterparty           ? QStringLiteral("по контрагенту ")
                                     : QStringLiteral("по статье ");
    const std::pair<QDate, QDate> days = BandPeriod();
    // The item id is sent only for a plain item. For an account or counterparty row it is null,
    // and the id of that object selects the entries.
    ShowBJDetail_v2(QStringLiteral("Детализация, ") + BJYearPeriodText(focusedBand(), m_year) + u' ' + text + u'"'
            + currentValue(QStringLiteral("Name")).toString() + u'"',
        m_business, m_budget, account, counterparty, row.account || row.counterparty ? QVariant() : QVariant(row.item),
        operParam(), dateParam(), days.first, days.second);
}

// With the date box ticked the report covers that single day; otherwise it takes the days of the
// focused band.
std::pair<QDate, QDate> TfBJTree_v2::reportDays() const
{
    if (cbDate->isChecked())
        return {deDate->date(), deDate->date()};
    return BandPeriod();
}

// Shows the account card through the report service, which may not be set and is therefore tested
// first. The parameters are initialised before the account and days are filled in, as the reverse
// order could wipe them.
void TfBJTree_v2::accountCard()
{
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Карточка счета недоступна"));
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = currentValue(QStringLiteral("id_Acc"));
    const std::pair<QDate, QDate> days = reportDays();
    p.DateFrom = QDateTime(days.first, QTime(0, 0));
    p.DateTo = QDateTime(days.second, QTime(0, 0));
    Catalogue().services.showReport(QStringLiteral("ShowAccCard_v2"), p, 0);
}

// Works like accountCard, with the counterparty in place of the account and another report name; a
// change to the period handling belongs in reportDays, which both use.
void TfBJTree_v2::settlements()
{
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Взаиморасчеты недоступны"));
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = currentValue(QStringLiteral("id_ContrAgent"));
    const std::pair<QDate, QDate> days = reportDays();
    p.DateFrom = QDateTime(days.first, QTime(0, 0));
    p.DateTo = QDateTime(days.second, QTime(0, 0));
    Catalogue().services.showReport(QStringLiteral("ShowBalance_v2"), p, 0);
}

} // namespace qrt::client
