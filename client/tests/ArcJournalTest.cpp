// The operations journal's rules without a server: what each window message
// does in each state of the journal, the client filters (text, "Обработчик",
// period presets), the incomplete rows' colour and which operations a bulk
// action takes.

#include "ActionGuard.h"
#include "ArcBulk.h"
#include "ArcColumns.h"
#include "ArcFilters.h"
#include "ArcMessages.h"
#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "WindowCatalogue.h"
#include "frArc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace qrt;
using namespace qrt::client;

namespace {

// One line of the message table: the message, its two parameters and the journal's state go in,
// and the remaining fields are the decision expected back.
struct MessageCase {
    const char* name;
    WindowMessage message;
    qint64 wParam;
    qint64 lParam;
    ArcMessageState state;
    ArcReaction reaction;
    int operId;
    bool mirror;
    bool clearSelection;
};

// The flags are, in order, report mode, busy and whether single rows can be refreshed. Busy and
// Report both have the last one on, so a message ignored there is ignored because of the mode and
// not for want of row refresh.
constexpr ArcMessageState Idle{false, false, false};
constexpr ArcMessageState IdleRows{false, false, true};
constexpr ArcMessageState Busy{false, true, true};
constexpr ArcMessageState Report{true, false, true};

TEST(ArcMessages, EveryMessageInEveryState)
{
    // The sign of wParam splits WM_OPERCHANGED in two: a positive id is a changed operation, a
    // negative one a new operation whose id is handed on without the sign, so -25 is collected as
    // 25. An lParam of 1 stands for the mirror half. The selection is cleared just where
    // WM_OPERCHANGED leads to a re-read; WM_REFRESHOPER reads the same rows and leaves it alone.
    const MessageCase cases[] = {
        {"changed: full re-read", WM_OPERCHANGED, 10, 0, Idle, ArcReaction::RefreshAll, 10, false, true},
        {"changed, mirror half", WM_OPERCHANGED, 10, 1, Idle, ArcReaction::RefreshAll, 10, true, true},
        {"changed with row refresh", WM_OPERCHANGED, 10, 0, IdleRows, ArcReaction::RefreshRows, 10, false, true},
        {"changed while busy: dropped", WM_OPERCHANGED, 10, 0, Busy, ArcReaction::Ignore, 0, false, false},
        {"new while busy: collected", WM_OPERCHANGED, -25, 0, Busy, ArcReaction::Collect, 25, false, false},
        {"new: collected", WM_OPERCHANGED, -25, 0, IdleRows, ArcReaction::Collect, 25, false, false},
        {"changed, id 0", WM_OPERCHANGED, 0, 0, IdleRows, ArcReaction::Ignore, 0, false, false},
        {"changed in report mode", WM_OPERCHANGED, 10, 0, Report, ArcReaction::Ignore, 0, false, false},
        {"new in report mode", WM_OPERCHANGED, -25, 0, Report, ArcReaction::Ignore, 0, false, false},
        {"refresh while busy", WM_REFRESHOPER, 10, 0, Busy, ArcReaction::RefreshRows, 10, false, false},
        {"refresh without row refresh", WM_REFRESHOPER, 10, 1, Idle, ArcReaction::RefreshAll, 10, true, false},
        {"refresh in report mode", WM_REFRESHOPER, 10, 0, Report, ArcReaction::Ignore, 0, false, false},
        {"deleted", WM_OPERDELETED, 10, 0, Busy, ArcReaction::DeleteRows, 10, false, false},
        {"deleted in report mode", WM_OPERDELETED, 10, 0, Report, ArcReaction::Ignore, 0, false, false},
        {"visa refused", WM_OPERVISAREFUSED, 10, 0, Busy, ArcReaction::StopBusy, 10, false, false},
        {"clear the collected ids", WM_CLEARIDLIST, 0, 0, Report, ArcReaction::ClearCollected, 0, false, false},
    };
    for (const MessageCase& c : cases) {
        const ArcMessageDecision d = DecideArcMessage(c.message, c.wParam, c.lParam, c.state);
        EXPECT_EQ(d.reaction, c.reaction) << c.name;
        // With Ignore nothing is acted on, so the id and flags in such lines are fillers and are
        // not compared.
        if (c.reaction == ArcReaction::Ignore)
            continue;
        EXPECT_EQ(d.operId, c.operId) << c.name;
        EXPECT_EQ(d.mirror, c.mirror) << c.name;
        EXPECT_EQ(d.clearSelection, c.clearSelection) << c.name;
    }
}

// sendEvent delivers the event before it returns and does not take ownership, so the event can
// live on the stack and callers can check the frame on their next line.
void send(TfArc& frame, WindowMessage m, qint64 wParam = 0)
{
    WindowMessageEvent e(m, wParam);
    QCoreApplication::sendEvent(&frame, &e);
}

// A frame collects new ids while a bulk action runs and ignores everything in report mode.
TEST(ArcMessages, TheFrameCollectsWhileBusyAndNotInReportMode)
{
    TfArc frame;
    frame.FBusy = true;
    // The repeated id is kept once: -25, -25 and -26 leave two entries, 25 and 26.
    send(frame, WM_OPERCHANGED, -25);
    send(frame, WM_OPERCHANGED, -25);
    send(frame, WM_OPERCHANGED, -26);
    ASSERT_EQ(frame.FIDList.Count(), 2);
    EXPECT_EQ(frame.FIDList.Get(0), 25);
    // A refused visa ends the busy state but leaves the collected ids in the list, as the count of
    // 2 below shows.
    send(frame, WM_OPERVISAREFUSED, 7);
    EXPECT_FALSE(frame.FBusy);
    frame.SetReportMode();
    send(frame, WM_OPERCHANGED, -30);
    EXPECT_EQ(frame.FIDList.Count(), 2);
    // Clearing is the one message that still works in report mode, so ids collected earlier do not
    // get stuck there.
    send(frame, WM_CLEARIDLIST);
    EXPECT_EQ(frame.FIDList.Count(), 0);
}

// The host's failure after a change (its own rows read again) is shown, not
// dropped.
TEST(ArcMessages, TheHostsFailureIsShown)
{
    QStringList shown;
    ActionGuard::setErrorHandler([&](const std::exception& e) { shown << ActionGuard::errorText(e); });
    // The handler is shared by the whole process, so it is reset even if the test leaves early;
    // otherwise later tests would call a lambda whose captured list is gone.
    const auto restore = qScopeGuard([] { ActionGuard::setErrorHandler(nullptr); });
    TfArc frame;
    // Qt does not support exceptions passing through its event delivery, so the frame has to catch
    // this one itself and give it to ActionGuard.
    frame.FOnOperChanged = [](int) { throw UserError(QStringLiteral("Строки резерва не перечитаны")); };
    send(frame, WM_OPERDELETED, 5);
    EXPECT_EQ(shown, QStringList("Строки резерва не перечитаны"));
}

// The captions a menu shows, a submenu's items after its caption and "/".
QStringList shownItems(const QMenu* menu, const QString& prefix = QString())
{
    QStringList shown;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        // A submenu adds its items and not itself, so one with nothing visible inside leaves no
        // trace in the list. The prefix grows with each level and gives paths such as
        // "Создать/Создать складскую операцию".
        if (a->menu())
            shown << shownItems(a->menu(), prefix + a->text() + u'/');
        else
            shown << prefix + a->text();
    }
    return shown;
}

// The simple mode keeps the everyday items: "Создать" and "Дополнительно" keep their allowed items,
// "Документы", "Обработка" and the budget item go; the filter and visa menus stay whole.
TEST(ArcFrame, SimpleModeKeepsTheEverydayItems)
{
    // The switch is on before the frame is constructed, as nothing later in the test tells the
    // frame to rebuild its menus. It is global state, so the guard turns it off for the tests that
    // follow.
    Switches().FIsSimple = true;
    const auto restore = qScopeGuard([] { Switches().FIsSimple = false; });
    TfArc frame;
    const QStringList shown = shownItems(frame.mpGrid);
    for (const char* kept : {"Создать/Создать складскую операцию", "Создать/Создать финансовую операцию", "Копировать",
             "Копировать значения", "Удалить", "Открыть", "Выделить все", "Дополнительно/Удалить выделенные"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(kept))) << kept << qPrintable(shown.join(u'|'));
    // Submenu items carry their menu's caption in front, so one prefix check covers the whole of
    // "Документы" or "Обработка".
    for (const QString& item : shown)
        EXPECT_FALSE(item.startsWith(u"Документы") || item.startsWith(u"Обработка")
            || item.startsWith(u"Выбрать статью бюджета") || item.startsWith(u"Курсы валют"))
            << qPrintable(item);
    EXPECT_FALSE(frame.action(QStringLiteral("aShowArcAnaliz"))->isVisible());
    EXPECT_FALSE(frame.action(QStringLiteral("aSetBJItem"))->isVisible());
    EXPECT_TRUE(frame.action(QStringLiteral("aSetViza"))->isVisible());
    // shownItems leaves out separators and hidden items. With one separator in this menu, a count
    // one below the number of actions means that no filter item is hidden.
    EXPECT_EQ(shownItems(frame.pmOperFilter).size(), frame.pmOperFilter->actions().size() - 1); // less the "-"
}

// A document item opens a new document of the current row's operation,
// its mirror half when the row is one.
TEST(ArcFrame, DocumentItemsPassTheRowsMirrorFlag)
{
    ClientDataSet ds;
    ds.createDataSet({{QStringLiteral("id_Oper"), FieldType::Integer}, {QStringLiteral("OperVid"), FieldType::Integer},
        {QStringLiteral("is_Mirr"), FieldType::Boolean}});
    ds.appendRecord({5, 2, false});
    ds.appendRecord({5, 2, true});
    // Declared after ds, so the frame is destroyed before the data set it points to.
    TfArc frame;
    frame.setDataSet(&ds);
    QStringList opened;
    Catalogue().services.showOperDocument
        = [&](QWidget*, const QString& document, int id, bool mirror, ClientDataSet* header, ClientDataSet* lines) {
              // The last number is 1 when neither a header nor a lines data set is passed, so "5 1
              // 1" reads as operation 5, mirror half, no data sets.
              opened << QStringLiteral("%1 %2 %3 %4").arg(document).arg(id).arg(mirror).arg(!header && !lines);
          };
    const auto forget = qScopeGuard([] { Catalogue().services.showOperDocument = nullptr; });
    // Both rows have id 5 and kind 2, so is_Mirr alone can account for the different results.
    for (int row : {1, 2}) {
        ds.setRecNo(row);
        frame.action(QStringLiteral("miUPD2"))->trigger();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("ShowDocUPD 5 0 1"), QStringLiteral("ShowDocUPD 5 1 1")}));
}

// A small journal: (id, kind, SummOper, counterparty, comment, assigned user).
void fillJournal(ClientDataSet& ds)
{
    ds.createDataSet({{QStringLiteral("id_Oper"), FieldType::Integer}, {QStringLiteral("OperVid"), FieldType::Integer},
        {QStringLiteral("SummOper"), FieldType::Float}, {QStringLiteral("ContrAgentName"), FieldType::String, 50},
        {QStringLiteral("OpComment"), FieldType::String, 100}, {QStringLiteral("id_UserChecker"), FieldType::Integer}});
    // The rows differ where the filters look: "Альфа" in two letter cases, sums with a fraction
    // and with a minus, and a second row without a user.
    ds.appendRecord({1, 2, 2345.5, QStringLiteral("ООО Альфа"), QStringLiteral("оплата"), 7});
    ds.appendRecord({2, 2, 100.0, QStringLiteral("Бета"), QStringLiteral("Скидка 50%"), QVariant()});
    ds.appendRecord({3, 1, -12.25, QStringLiteral("альфа-центр"), QString(), 8});
}

QList<int> passing(ClientDataSet& ds, const FilterExpr& f)
{
    // The record count and indexes then cover just the rows that pass. The filter stays on
    // afterwards, so a test that needs all rows back has to switch it off.
    ds.setFilter(f);
    ds.setFiltered(true);
    QList<int> ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        ids << int(ds.recordAt(r).asInteger(u"id_Oper"));
    return ids;
}

TEST(ArcFilters, TextAndUserFilters)
{
    ClientDataSet ds;
    fillJournal(ds);
    const QSet<QString> shown{QStringLiteral("SummOper"), QStringLiteral("ContrAgentName")};
    // typed is the search text, shown the fields it may look in, ids the operations left, and
    // matched the fields with a hit, named in lower case. Both "2 345,5" and "2345.50" find
    // 2345.5, so blanks, the kind of decimal mark and a trailing zero make no difference.
    struct Case {
        const char* typed;
        QSet<QString> shown;
        QList<int> ids;
        QSet<QString> matched;
    } cases[] = {
        {"2 345,5", shown, {1}, {QStringLiteral("summoper")}},
        {"2345.50", shown, {1}, {QStringLiteral("summoper")}},
        {"  АЛЬФА ", shown, {1, 3}, {QStringLiteral("contragentname")}},
        {"оооальфа", shown, {1}, {QStringLiteral("contragentname")}}, // the value's blanks ignored
        {"2345а", shown, {}, {}}, // a letter: no number can hold it
        {"-12,25", shown, {3}, {QStringLiteral("summoper")}},
        {"скидка", shown, {}, {}},
        {"скидка", {QStringLiteral("OpComment")}, {2}, {QStringLiteral("opcomment")}},
        // Neither across two fields nor in a hidden one.
        {"альфаоплата", {QStringLiteral("ContrAgentName"), QStringLiteral("OpComment")}, {}, {}},
        {"оплата", {QStringLiteral("OpComment"), QStringLiteral("ContrAgentName")}, {1}, {QStringLiteral("opcomment")}},
        {"а", {QStringLiteral("ContrAgentName"), QStringLiteral("OpComment")}, {1, 2, 3},
            {QStringLiteral("contragentname"), QStringLiteral("opcomment")}},
        {"", shown, {1, 2, 3}, {}},
    };
    // Each case read from the data set and from the texts kept across keys.
    auto kept = std::make_shared<ArcSearchTexts>();
    // Read once, before any row is changed. The edit further down relies on these texts being the
    // old ones.
    kept->fill(ds);
    for (const Case& c : cases)
        for (const auto& texts : {std::shared_ptr<ArcSearchTexts>(), kept}) {
            // A new filter for each pass keeps the hits of one pass out of the next. They are
            // known after the rows have been tested, so passing runs before matchedFields is
            // asked.
            const ArcTextFilter text(QString::fromUtf8(c.typed), c.shown);
            EXPECT_EQ(passing(ds, text.expr(ds, texts)), c.ids) << c.typed << bool(texts);
            EXPECT_EQ(text.matchedFields(), c.matched) << c.typed << bool(texts);
        }
    // A changed row forgotten is read again; one not forgotten keeps its old text.
    ds.setFiltered(false);
    ds.setRecNo(2);
    ds.edit();
    ds.setValue(u"ContrAgentName", QStringLiteral("Гамма"));
    ds.post();
    // Taken while the edited row is current, as its kept text is dropped by bookmark and not by
    // id.
    const Bookmark changed = ds.bookmark();
    const ArcTextFilter gamma(QStringLiteral("гамма"), shown);
    // The data set already says "Гамма" but the kept text still says "Бета", so nothing is found
    // until forget is called.
    EXPECT_EQ(passing(ds, gamma.expr(ds, kept)), QList<int>{}) << "the kept text is the one read";
    kept->forget(changed);
    EXPECT_EQ(passing(ds, gamma.expr(ds, kept)), QList<int>{2});
    ds.setFiltered(false);
    // Row 1 belongs to user 7, row 3 to user 8 and row 2 to nobody. Assigned therefore takes rows
    // 1 and 3 whoever is asking, while Own takes row 1 for user 7.
    EXPECT_EQ(passing(ds, ArcUserFilterExpr(ArcUserFilter::Own, 7)), QList<int>{1});
    EXPECT_EQ(passing(ds, ArcUserFilterExpr(ArcUserFilter::Unassigned, 7)), QList<int>{2});
    EXPECT_EQ(passing(ds, ArcUserFilterExpr(ArcUserFilter::Assigned, 7)), (QList<int>{1, 3}));
    EXPECT_EQ(passing(ds, ArcUserFilterExpr(ArcUserFilter::All, 7)), (QList<int>{1, 2, 3}));
    // Both at once: the user's choice stays while the text narrows further.
    const ArcTextFilter alpha(QStringLiteral("альфа"), shown);
    // The text alone would pass rows 1 and 3; user 8 holds just row 3.
    EXPECT_EQ(passing(ds, ArcUserFilterExpr(ArcUserFilter::Own, 8) && alpha.expr(ds)), QList<int>{3});
}

TEST(ArcColumns, IncompleteRowsArePinkUnlessCurrentOrSelected)
{
    ClientDataSet ds;
    ds.createDataSet(
        {{QStringLiteral("OperVid"), FieldType::Integer}, {QStringLiteral("BusinessName"), FieldType::String, 50}});
    ds.appendRecord({0, QStringLiteral("Бизнес")}); // an empty operation: incomplete
    ds.appendRecord({2, QStringLiteral("Бизнес")});
    GridColumn column;
    column.field = QStringLiteral("BusinessName");
    // An invalid QColor as the expected background means that the cell gets no colour of its own.
    // Row 0 is the incomplete one and is tried plain, current and marked; row 1 is the complete
    // one.
    struct Case {
        int row;
        bool current, marked;
        QColor background;
    } cases[] = {
        {0, false, false, kArcIncompleteColor},
        {0, true, false, QColor()},
        {0, false, true, QColor()},
        {1, false, false, QColor()},
    };
    for (const Case& c : cases) {
        // New for each case, so that a colour set by one case cannot show up in the next.
        CellStyle style;
        StyleArcCell({c.row, 0, &column, ds.recordAt(c.row), c.current, c.marked}, style);
        EXPECT_EQ(style.background, c.background) << c.row << c.current << c.marked;
    }
}

// The footer adds only what adds up: no prices or unit costs, money per
// currency where the rows mix currencies, quantities per measure; a footer
// is never cut, its column grows to hold it.
TEST(ArcColumns, FooterSumsPerCurrencyAndAsWideAsTheirValues)
{
    ClientDataSet ds;
    ds.createDataSet({{QStringLiteral("id_Oper"), FieldType::Integer}, {QStringLiteral("SummOper"), FieldType::Float},
        {QStringLiteral("CurrencyOperShortName"), FieldType::String, 10},
        {QStringLiteral("PriceOper"), FieldType::Float}, {QStringLiteral("PriceInv"), FieldType::Float},
        {QStringLiteral("AmountOper"), FieldType::Float}, {QStringLiteral("MeasureName"), FieldType::String, 10},
        {QStringLiteral("OperSumCalced"), FieldType::Float},
        {QStringLiteral("CurrencyBsnName"), FieldType::String, 10}});
    // 0.1 + 0.2 summed as floats is not 0.3: the sums are exact to the kopeck.
    ds.appendRecord({1, 1500605.58, QStringLiteral("руб."), 10.0, 7.0, 2.5, QStringLiteral("кг"), 1500605.58,
        QStringLiteral("руб.")});
    ds.appendRecord(
        {2, 0.1, QStringLiteral("руб."), 0.1, 0.1, 0.236, QStringLiteral("т"), 0.1, QStringLiteral("руб.")});
    ds.appendRecord(
        {3, 20.0, QStringLiteral("долл."), 20.0, 3.0, 1.5, QStringLiteral("кг"), 1800.0, QStringLiteral("руб.")});
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(ArcColumns());
    grid.setFooterVisible(true);
    DataSetModel* model = grid.model();
    const auto footer = [&](const char* field) {
        return model->footerText(model->columnOfField(QString::fromLatin1(field)), 0).trimmed();
    };
    // Rubles are 1 500 605,58 + 0,10 and dollars 20,00. Prices stay empty, and quantities are
    // added per measure: 2,5 + 1,5 gives 4 кг, with 0,236 т kept apart.
    EXPECT_EQ(footer("SummOper"), QStringLiteral("1 500 605,68 руб.; 20,00 долл."));
    EXPECT_EQ(footer("PriceOper"), QString());
    EXPECT_EQ(footer("PriceInv"), QString());
    EXPECT_EQ(footer("AmountOper"), QStringLiteral("4 кг; 0,236 т"));
    // All three rows share one currency here, so 1 500 605,58 + 0,10 + 1 800,00 is shown as a
    // single sum without a currency name.
    EXPECT_EQ(footer("OperSumCalced"), QStringLiteral("1 502 405,68"));
    // Removes the dollar row. The footer has to drop the currency names as soon as the remaining
    // rows agree on one.
    ds.setRecNo(3);
    ds.deleteRecord();
    EXPECT_EQ(footer("SummOper"), QStringLiteral("1 500 605,68")) << "one currency: the sum alone";

    const int column = model->columnOfField(QStringLiteral("SummOper"));
    // Made far too narrow for the footer, so the check below passes only if the column grows by
    // itself.
    grid.view()->horizontalHeader()->resizeSection(column, 40);
    grid.resize(2000, 300);
    grid.show();
    // Handling one batch of events can post further ones, so the layout gets several rounds to
    // settle.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Measured in bold, as a check in the plain font could accept a column too narrow for bold
    // text.
    QFont bold = grid.font();
    bold.setBold(true);
    EXPECT_GE(
        grid.view()->horizontalHeader()->sectionSize(column), QFontMetrics(bold).horizontalAdvance(footer("SummOper")));
}

// A filter narrowed, widened and changed, a re-sort, an edit: the footer is
// always the exact sum of the rows shown per currency (a row without a sum
// left out), in the order most rows first, as a footer read afresh gives it.
TEST(ArcColumns, FooterFollowsTheFilteredRows)
{
    // The values are chosen for exactness and order: 0.1 + 0.2 - 0.3 must cancel out, 20.0 + 5.005
    // must round to 25,01, and row 4 has a currency but no sum. One grid goes through all the
    // changes, so whatever it keeps between footers is put to the test.
    ClientDataSet ds;
    ds.createDataSet({{QStringLiteral("id_Oper"), FieldType::Integer}, {QStringLiteral("SummOper"), FieldType::Float},
        {QStringLiteral("CurrencyOperShortName"), FieldType::String, 10}});
    const QString rub = QStringLiteral("руб."), usd = QStringLiteral("долл."), eur = QStringLiteral("евро");
    const QList<QVariantList> rows{{1, 0.1, rub}, {2, 0.2, rub}, {3, 20.0, usd}, {4, nullValue(), rub}, {5, 5.005, usd},
        {6, 1500605.58, rub}, {7, 0.7, eur}, {8, -0.3, rub}};
    for (const QVariantList& r : rows)
        ds.appendRecord(r);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(ArcColumns());
    grid.setFooterVisible(true);
    const auto footerOf = [](DataGrid& g) {
        return g.model()->footerText(g.model()->columnOfField(QStringLiteral("SummOper")), 0).trimmed();
    };
    const auto show = [&](const QList<int>& ids) {
        // ids is copied into the predicate, which the data set goes on using after this call
        // returns.
        ds.setFilter(
            FilterExpr::predicate([ids](const RecordRef& r) { return ids.contains(int(r.asInteger(u"id_Oper"))); }));
        // An empty list switches the filter off instead of hiding every row.
        ds.setFiltered(!ids.isEmpty());
    };
    // Rows without a sum do not count for the order. With ids 1 to 5, rubles and dollars have two
    // sums each and dollars come first; with ids 1 to 4, rubles lead by two to one. Row 4 alone
    // gives an empty footer, not a zero.
    struct Step {
        QList<int> ids; // none: every row
        const char* footer;
    } steps[] = {
        {{}, "1 500 605,58 руб.; 25,01 долл.; 0,70 евро"},
        {{1, 2, 3, 4, 5}, "25,01 долл.; 0,30 руб."},
        {{1, 2}, "0,30"},
        {{1, 2, 3, 4}, "0,30 руб.; 20,00 долл."},
        {{4}, ""},
        {{3, 4, 5, 6, 7, 8}, "25,01 долл.; 1 500 605,28 руб.; 0,70 евро"},
        {{1, 2, 3, 4, 5}, "25,01 долл.; 0,30 руб."},
        {{}, "1 500 605,58 руб.; 25,01 долл.; 0,70 евро"},
        {{1, 2, 3, 4, 5, 6, 7}, "1 500 605,88 руб.; 25,01 долл.; 0,70 евро"},
    };
    for (const Step& s : steps) {
        show(s.ids);
        EXPECT_EQ(footerOf(grid), QString::fromUtf8(s.footer)) << ds.recordCount() << " rows";
        // A grid with no history adds up the current rows from nothing, so a difference between
        // the two would show that the long-lived grid has drifted.
        DataGrid fresh;
        fresh.setDataSet(&ds);
        fresh.setColumns(ArcColumns());
        fresh.setFooterVisible(true);
        EXPECT_EQ(footerOf(fresh), footerOf(grid)) << ds.recordCount() << " rows";
    }

    // The last step's filter on ids 1 to 7 is still in force, so row 8 stays out and re-sorting
    // must not change the totals or their order.
    ds.setSort({{QStringLiteral("SummOper"), true}});
    EXPECT_EQ(footerOf(grid), QStringLiteral("1 500 605,88 руб.; 25,01 долл.; 0,70 евро")) << "re-sorted";
    ASSERT_TRUE(ds.locate(QStringLiteral("id_Oper"), 4));
    ds.edit();
    // Row 4 had no sum until now, so the edit adds a row to the ruble total as well as a value: 1
    // 500 605,88 + 1,50 = 1 500 607,38.
    ds.setValue(u"SummOper", 1.5);
    ds.post();
    EXPECT_EQ(footerOf(grid), QStringLiteral("1 500 607,38 руб.; 25,01 долл.; 0,70 евро")) << "a value typed";
    show({3, 4, 5});
    EXPECT_EQ(footerOf(grid), QStringLiteral("25,01 долл.; 1,50 руб.")) << "a value typed, then filtered";
    // Row 8 comes back with -0,30, which takes 1 500 607,38 down to 1 500 607,08. The unfiltered
    // total seen before the edit, 1 500 605,58, would be wrong here.
    show({});
    EXPECT_EQ(footerOf(grid), QStringLiteral("1 500 607,08 руб.; 25,01 долл.; 0,70 евро"))
        << "the sums kept from before the edit are not used again";
}

TEST(ArcFilters, PeriodPresets)
{
    // A day inside its week, month and quarter, so that each "start" preset gives a date different
    // from today. The current day is passed in, which keeps the results independent of the clock.
    const QDate wed(2026, 5, 13); // a Wednesday
    // LastWeek is the whole Monday to Sunday before this week, 4 to 10 May, while Week counts
    // seven days back from today, to 6 May. LastMonth and Month differ in the same way: all of
    // April against 13 April onwards.
    struct Case {
        ArcPeriod period;
        QDate from;
        QDate to;
    } cases[] = {
        {ArcPeriod::Today, wed, wed},
        {ArcPeriod::Yesterday, QDate(2026, 5, 12), QDate(2026, 5, 12)},
        {ArcPeriod::WeekStart, QDate(2026, 5, 11), wed},
        {ArcPeriod::MonthStart, QDate(2026, 5, 1), wed},
        {ArcPeriod::QuarterStart, QDate(2026, 4, 1), wed},
        {ArcPeriod::LastWeek, QDate(2026, 5, 4), QDate(2026, 5, 10)},
        {ArcPeriod::LastMonth, QDate(2026, 4, 1), QDate(2026, 4, 30)},
        {ArcPeriod::Week, QDate(2026, 5, 6), wed},
        {ArcPeriod::Month, QDate(2026, 4, 13), wed},
        {ArcPeriod::HalfYear, QDate(2025, 11, 13), wed},
        {ArcPeriod::AllTime, QDate(2000, 1, 1), wed},
    };
    for (const Case& c : cases) {
        const auto [from, to] = ArcPeriodDates(c.period, wed);
        // The captions are indexed by the enum's value, so their list has to keep the order of
        // ArcPeriod.
        EXPECT_EQ(from, c.from) << ArcPeriodCaptions().at(int(c.period)).toStdString();
        EXPECT_EQ(to, c.to) << ArcPeriodCaptions().at(int(c.period)).toStdString();
    }
    // February has no 31st, so a month back from 31 March lands on the month's last day and does
    // not spill over into March.
    EXPECT_EQ(ArcPeriodDates(ArcPeriod::Month, QDate(2026, 3, 31)).first, QDate(2026, 2, 28));
}

TEST(ArcBulk, WhichOperationsAnActionTakes)
{
    // id, kind, blocked, approved
    const ArcRowState open1{1, 2, false, false};
    // A second line of operation 1; its id must still come out once, or the action would be
    // applied to it twice.
    const ArcRowState open1line2{1, 2, false, false};
    const ArcRowState approved2{2, 1, false, true};
    const ArcRowState blocked3{3, 2, true, true};
    const ArcRowState reserve4{4, 201, false, false};
    const ArcRowState rate5{5, -1, false, false};
    // Visa drops 2 as approved, 3 as blocked and approved, and 4 and 5 by their kind, which leaves
    // 1. Delete drops 3 as blocked and 5 for its kind of -1, but keeps 2 although it is approved.
    const QList<ArcRowState> selection{open1, open1line2, approved2, blocked3, reserve4, rate5};
    struct Case {
        const char* name;
        ArcBulkAction action;
        QList<ArcRowState> selected;
        // Used when nothing is selected: with a selection, a current row adds nothing of its own.
        // std::nullopt stands for a journal without rows.
        std::optional<ArcRowState> current;
        QList<int> ids;
    } cases[] = {
        {"visa: unapproved, no reservations or rate differences", ArcBulkAction::Visa, selection, approved2, {1}},
        {"un-visa: approved and not blocked", ArcBulkAction::Unvisa, selection, open1, {2}},
        {"delete: not blocked, kind 0 and above", ArcBulkAction::Delete, selection, rate5, {1, 2, 4}},
        {"delete without a selection: the current row", ArcBulkAction::Delete, {}, approved2, {2}},
        {"delete of a blocked current row", ArcBulkAction::Delete, {}, blocked3, {}},
        {"nothing selected and no rows", ArcBulkAction::Visa, {}, std::nullopt, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BulkOperIds(c.action, c.selected, c.current), c.ids) << c.name;

    // Each line holds an id, a tab and the reason. The blank line in the middle is skipped, so the
    // text gives two refusals and not three.
    const QList<ArcRefusal> refused = ParseBulkRefusals(QStringLiteral("12\tОперация 12 удалена\n\n15\tНет прав"));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[1].id, 15);
    EXPECT_EQ(refused[1].reason, QStringLiteral("Нет прав"));
    // An empty answer means that nothing was refused, and it must not produce an entry with an
    // empty id.
    EXPECT_TRUE(ParseBulkRefusals(QString()).isEmpty());
}

} // namespace
