// The balances part of the journal: the operation totals and column sums,
// the light journal's inputs, client filters and editor openings, the
// journal an operation editor embeds, the rate history's table and the
// archive of balance closings, over the stand-in server.

#include "ArcColumns.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "IOper.h"
#include "Journal.h"
#include "RefServerFake.h"
#include "Rights.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frArc.h"
#include "frArcLite.h"
#include "frArcSumm.h"
#include "frBalanceArc.h"
#include "uArcAnaliz.h"
#include "uFormApi_Oper.h"
#include "uRateHist.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>

using namespace qrt;
using namespace qrt::client;
using qrt::test::RefWindowTest;

namespace {

// Each row of a totals table as "title" or "currency sum", in order.
QString dump(const ClientDataSet& t)
{
    // The dump keeps table order, so a test comparing it checks the sequence of titles and
    // currencies as well as the sums.
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
        const RecordRef rec = t.recordAt(r);
        // QString::number writes 9620.0 as "9620" and keeps six significant digits by default, so
        // sums in the test rows have to stay short for the expected text to be exact.
        out << (rec.asBoolean(u"isTotal")
                ? rec.asString(u"TotalName")
                : rec.asString(u"CurrencyName") + u' ' + QString::number(rec.asFloat(u"Sum")));
    }
    return out.join(u'|');
}

// Journal rows: kind, incoming, operation currency (id, short and full
// name), SummOper, OperSum_OfferCalced, profit, cost, goods, measure, amount.
void fillJournal(ClientDataSet& ds)
{
    // The field order here is the value order of appendRecord in the row lambda below; a field
    // added in one place has to be added at the same position in the other.
    ds.createDataSet({*FieldDef::fromNotation(u"OperVid I"), *FieldDef::fromNotation(u"OperTypeIn B"),
        *FieldDef::fromNotation(u"Id_CurrencyBsn I"), *FieldDef::fromNotation(u"CurrencyBsnName S10"),
        *FieldDef::fromNotation(u"Id_CurrencyOper I"), *FieldDef::fromNotation(u"CurrencyOperShortName S10"),
        *FieldDef::fromNotation(u"CurrencyOperName S30"), *FieldDef::fromNotation(u"SummOper F"),
        *FieldDef::fromNotation(u"OperSum_OfferCalced F"), *FieldDef::fromNotation(u"OperTotalDeltaCrn F"),
        *FieldDef::fromNotation(u"OperRateDeltaCrn F"), *FieldDef::fromNotation(u"CRN_OperSum_Inv F"),
        *FieldDef::fromNotation(u"Id_Goods I"), *FieldDef::fromNotation(u"id_Measure I"),
        *FieldDef::fromNotation(u"WareName S50"), *FieldDef::fromNotation(u"MeasureName S10"),
        *FieldDef::fromNotation(u"AmountOper F")});
    const QVariant null = nullValue();
    const QString rub = QStringLiteral("руб"), usd = QStringLiteral("$");
    // The lambda fixes what the tests don't vary: the business currency is 1 (руб), the rate delta
    // is 0.0 and the ware name is the same everywhere. A null cost, goods or measure marks a row
    // that has none.
    const auto row
        = [&](int kind, bool in, QVariant cur, QString shortName, QString name, double summ, double offer, double delta,
              QVariant cost, QVariant goods, QVariant measure, QString measureName, double amount) {
              ds.appendRecord({kind, in, 1, rub, cur, shortName, name, summ, offer, delta, 0.0, cost, goods, measure,
                  QStringLiteral("Гвозди"), measureName, amount});
          };
    row(2, true, 2, usd, QStringLiteral("Доллар"), 100, 9000, 0, null, null, null, {}, 0);
    row(102, true, 1, rub, QStringLiteral("Рубль"), 50, 50, 0, null, null, null, {}, 0);
    row(1, true, 1, rub, QStringLiteral("Рубль"), 500, 500, 0, null, 10, 1, QStringLiteral("шт"), 5);
    // The two outgoing rows of goods 10 differ in measure, 1 and 2, so amounts have to be grouped
    // by goods and measure together. Their profits, 100 and 10, give the expected 110.
    row(1, false, 1, rub, QStringLiteral("Рубль"), 300, 300, 100, 200.0, 10, 1, QStringLiteral("шт"), 2);
    row(1, false, 1, rub, QStringLiteral("Рубль"), 40, 40, 10, 30.0, 10, 2, QStringLiteral("кг"), 1);
    row(101, true, 1, rub, QStringLiteral("Рубль"), 70, 70, 0, null, 11, 1, QStringLiteral("шт"), 7);
    row(2, false, null, {}, {}, 20, 20, 0, null, null, null, {}, 0); // no operation currency
    row(4, true, 1, rub, QStringLiteral("Рубль"), 0, 0, 0, null, null, null, {}, 0); // nothing to add
    // The cursor is parked in the middle so that a calculation which walks the rows and fails to
    // restore the position shows up in the caller's recNo check.
    ds.setRecNo(3);
}

// An editor that writes down what it was opened with:
// "kind id mirror readOnly parent".
class RecordingEditor : public IOper {
public:
    // The kind text is just a label for the log; it lets a test tell which registered factory the
    // client picked.
    explicit RecordingEditor(QString kind)
        : m_kind(std::move(kind))
    {
    }
    // The log is static because the client creates the editors itself and the test never holds
    // one. It outlives each editor and each test, so it has to be cleared before a new
    // expectation.
    static inline QStringList opened;

    // This is where an editor receives its operation, so recording the parameters here captures
    // the whole request. A missing parent is written as "-", and flags as 0 or 1, as in "Ware 11 1
    // 1 -".
    void Initialize(OperOwner, const TOperParamz& p) override
    {
        opened << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(m_kind)
                      .arg(p.id_Oper)
                      .arg(int(p.is_Mirr))
                      .arg(int(p.ReadOnly))
                      .arg(isNullish(p.id_OperParent) ? QStringLiteral("-") : p.id_OperParent.toString());
        // No window is shown that a user could close, so the editor schedules its own deletion.
        // Deferring it keeps the object alive while the code that called Initialize is still using
        // it.
        deleteLater();
    }
    // The remaining overrides exist to make the class concrete and give neutral answers: nothing
    // is saved or approved, there is no data set, and the operation id is -1.
    bool PrevViza(QString&, QString&) override { return false; }
    bool SaveProp() override { return false; }
    int GetID_Oper() override { return -1; }
    bool GetbtnVisaEnabled() override { return false; }
    ClientDataSet* GetOperCDS() override { return nullptr; }
    bool CheckAmount(double&) override { return false; }

private:
    QString m_kind;
};

// Journal rows as a host gives them: id, kind, mirror half, visa date.
void fillHostRows(ClientDataSet& ds, const QList<QVariantList>& rows)
{
    // Each list in rows must follow this field order. The visa date is the approval mark: null
    // means not approved, and a date makes the operation open read-only.
    ds.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperVid I"),
        *FieldDef::fromNotation(u"is_Mirr B"), *FieldDef::fromNotation(u"CheckDate DT")});
    for (const QVariantList& r : rows)
        ds.appendRecord(r);
    // Tests start from the first record, whatever position appending left behind.
    ds.first();
}

} // namespace

// The fixture adds the recording editors to the fake server, rights and error list of the base
// class. Registration is a separate call, so only tests that open operations pay for it and each
// must call it first.
class JournalBalancesTest : public RefWindowTest {
protected:
    // Warehouse, financial and empty editors; none for offsets.
    void registerEditors()
    {
        const std::pair<OperEditorKind, const char*> editors[]
            = {{OperEditorKind::Ware, "Ware"}, {OperEditorKind::Fin, "Fin"}, {OperEditorKind::Empty, "Empty"}};
        // The init capture copies the pointer out of the structured binding. It points to a string
        // literal, so the factory can still use it after this method and its array are gone.
        for (const auto& [kind, name] : editors)
            RegisterOperEditor(kind, [n = name] { return new RecordingEditor(QString::fromLatin1(n)); });
        // Entries left by an earlier test would otherwise be joined to the first result of this
        // one.
        RecordingEditor::opened.clear();
    }
};

TEST_F(JournalBalancesTest, TotalsByKindAndCurrency)
{
    ClientDataSet journal;
    fillJournal(journal);
    TfArcSumm f;
    f.CalcTotals(journal, SummAllKinds);

    // The sums are OperSum_OfferCalced in the business currency: 9000 + 50 + 500 + 70 = 9620 in,
    // 300 + 40 + 20 = 360 out, 9260 net. The dollar row therefore counts here as 9000, not as its
    // 100.
    EXPECT_EQ(dump(f.cdsTotalSum),
        QStringLiteral("Всего приходов|руб 9620|Всего расходов|руб 360|Итого|руб 9260|Прибыль|руб 110"));
    // Only incoming money in a currency: the gross and the net group agree, no outgoing group.
    EXPECT_EQ(dump(f.cdsFinSum), QStringLiteral("Всего приходов|$ 100|руб 50|Итого|$ 100|руб 50"));
    // Kinds 1 and 101 make up this tab: 500 + 70 in and 300 + 40 out. Cost is 200 + 30 = 230,
    // taken from the outgoing rows, and 340 - 230 agrees with the profit of 110.
    EXPECT_EQ(dump(f.cdsWHSum),
        QStringLiteral("Всего приходов|Рубль 570|Всего отгрузок|Рубль 340|Себестоимость|руб 230|Прибыль|руб 110"));
    // The kind 4 row has zero sums, and it must not produce a title or a currency row with 0.
    EXPECT_EQ(dump(f.cdsOfferSum), QString());
    // Kind 101 counts in the sums only; one goods item in two measures gives
    // two rows, its incoming and outgoing lines net out.
    QStringList amounts;
    for (int r = 0; r < f.cdsWHAmount.recordCount(); ++r)
        amounts << f.cdsWHAmount.recordAt(r).asString(u"MeasureName") + u' '
                + QString::number(f.cdsWHAmount.recordAt(r).asFloat(u"Amount"));
    // Pieces are 5 - 2 = 3, and kilograms have just the outgoing 1, so the result is negative. The
    // 7 pieces of goods 11 on the kind 101 row would add a third entry if they were counted.
    EXPECT_EQ(amounts.join(u'|'), QStringLiteral("шт 3|кг -1"));
    EXPECT_EQ(journal.recNo(), 3);

    // Only the finance tab asked: the others stay empty; an empty source empties all.
    f.CalcTotals(journal, SummFinance);
    // The same frame was filled by the previous call, so an empty table here also proves that old
    // totals are dropped and not merely left uncalculated.
    EXPECT_TRUE(f.cdsWHSum.isEmpty());
    EXPECT_FALSE(f.cdsFinSum.isEmpty());
    journal.emptyDataSet();
    f.CalcTotals(journal, SummAllKinds);
    EXPECT_TRUE(f.cdsTotalSum.isEmpty());
    EXPECT_TRUE(f.cdsFinSum.isEmpty());
}

TEST_F(JournalBalancesTest, ColumnSumsTakeFloatColumnsOutsideTheBudgetBand)
{
    ClientDataSet ds;
    // The four columns cover the cases: a float with a band title, a float under the "Бюджет"
    // band, a float with no title, and a string.
    ds.createDataSet({*FieldDef::fromNotation(u"SummOper F"), *FieldDef::fromNotation(u"Dig1 F"),
        *FieldDef::fromNotation(u"AmountOper F"), *FieldDef::fromNotation(u"WareName S50")});
    ds.appendRecord({10.5, 1.0, 2.0, QStringLiteral("a")});
    // The negative sum checks that signs are kept, and the null amount checks that null adds
    // nothing: 10.5 - 30 = -19.5 and 2 + null = 2.
    ds.appendRecord({-30.0, 1.0, nullValue(), QStringLiteral("b")});
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns({ListColumn(QStringLiteral("SummOper"), QStringLiteral("Сумма|Сумма")),
        ListColumn(QStringLiteral("Dig1"), QStringLiteral("Бюджет|Число 1")),
        ListColumn(QStringLiteral("AmountOper"), QString()),
        ListColumn(QStringLiteral("WareName"), QStringLiteral("Товар"))});
    TfArcSumm f;
    f.CalcColumnSums(grid);
    QStringList rows;
    for (int r = 0; r < f.cdsSumm.recordCount(); ++r)
        rows << f.cdsSumm.recordAt(r).asString(u"AFName") + u'='
                + QString::number(f.cdsSumm.recordAt(r).asFloat(u"ASumm"));
    // A row is named by the full column title, band included, so the untitled AmountOper column
    // appears as "=2". Dig1 would also sum to 2 but is left out because of its band.
    EXPECT_EQ(rows.join(u'|'), QStringLiteral("Сумма|Сумма=-19.5|=2"));
}

// What the light journal sends and shows for what its host gives it.
TEST_F(JournalBalancesTest, LightJournalInputs)
{
    // A fake table is its parameter list, its field list and its rows. The five rows have five
    // different kinds, and their checkers are 1, none, 7, none, none, which is what the filter
    // counts below rest on.
    server.tables[QStringLiteral("dsBlnDetail")] = {
        QStringLiteral(
            "@id_business;@DateFrom;@DateTo;@isRawZ;@isNotRawZ;@isCRN;@isUp;@isDown;@isInFromManuf;@id_Manufact"),
        QStringLiteral("WorkSum F;id_Oper I;OperVid I;CheckDate DT;id_UserChecker I;HasViza B;Blocked B"),
        {{1.5, 1, 1, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 1, true, false},
            {2.0, 2, 2, nullValue(), nullValue(), false, false}, {-3.25, 3, 4, nullValue(), 7, false, false},
            {4.0, 4, 0, nullValue(), nullValue(), false, false}, {5.0, 5, -1, nullValue(), nullValue(), false, false}}};
    TfArcLite f;
    TBlnDetailData d;
    // The defaults are set first and then overwritten selectively; the flags not touched
    // afterwards have to reach the server as false.
    InitBlnDetailData(d);
    d.id_business = 43;
    // The times of day are deliberate. The start must be cut back to midnight of 5 March, and the
    // end must be moved to midnight of 1 April so that the whole of 31 March falls in the period.
    d.DateFrom = QDateTime(QDate(2026, 3, 5), QTime(14, 30));
    d.DateTo = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999));
    d.isUp = true;
    d.id_Manufact = 9;
    f.LoadBlnDetail(d);
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.last(),
        QStringLiteral("dsBlnDetail(@id_business=43,@DateFrom=2026-03-05T00:00:00.000,@DateTo=2026-04-01T00:00:00.000,"
                       "@isRawZ=false,@isNotRawZ=false,@isCRN=false,@isUp=true,@isDown=false,@isInFromManuf=false,"
                       "@id_Manufact=9)"));
    EXPECT_EQ(f.statusText(0), QStringLiteral("Всего записей: 5"));
    // Column 8 of the third row shows its WorkSum of -3.25 with four decimals. Switching the
    // setting below changes the display to two decimals without another load.
    EXPECT_EQ(f.grid()->model()->data(f.grid()->model()->index(2, 8)).toString(), QStringLiteral("-3,2500"));
    f.setShowWorkSum4(false);
    EXPECT_EQ(f.grid()->model()->data(f.grid()->model()->index(2, 8)).toString(), QStringLiteral("-3,25"));

    // The client filters: each menu item's choice and the rows it leaves.
    struct Case {
        const char* item;
        int rows;
    };
    // Each kind item removes the one row of its kind, leaving 4 of 5. For the checker, miSelf
    // keeps the row of user 1, miNonUser the three without a checker, and miSeted the two that
    // have one.
    const Case cases[] = {{"miWH", 4}, {"miFin", 4}, {"miOffer", 4}, {"miEmpty", 4}, {"miRateCH", 4}, {"miSelf", 1},
        {"miNonUser", 3}, {"miSeted", 2}, {"miViza", 1}, {"miNonViza", 4}};
    for (const Case& c : cases) {
        auto* a = f.findChild<QAction*>(QString::fromLatin1(c.item));
        // The assertion stops the test before a missing menu item is dereferenced.
        ASSERT_TRUE(a) << c.item;
        a->trigger();
        EXPECT_EQ(f.dataSet()->recordCount(), c.rows) << c.item;
        // Each filter has to be undone before the next case, or the counts would combine. An item
        // in an exclusive group is undone by choosing its menu's "all" item; an item outside a
        // group is a toggle, so a second trigger undoes it.
        if (a->actionGroup())
            f.findChild<QAction*>(
                 QString::fromLatin1(a->parent()->objectName() == QStringLiteral("pmUser") ? "miAllUser" : "miAll"))
                ->trigger();
        else
            a->trigger();
    }
    // All five rows being back shows that no filter of the loop is still in force, which the
    // position checks below depend on.
    EXPECT_EQ(f.dataSet()->recordCount(), 5);

    // A re-read stands on the same operation, else on the same record number
    // or the last row.
    f.dataSet()->setRecNo(3);
    f.RefreshLite(-1);
    EXPECT_EQ(f.dataSet()->asInteger(u"id_Oper"), 3);
    // Operation 3 disappears and the ids become 1, 2, 4, 5. With no match for the id, record
    // number 3 is kept, and that is now operation 4.
    server.tables[QStringLiteral("dsBlnDetail")].rows.removeAt(2);
    f.RefreshLite(-1);
    EXPECT_EQ(f.dataSet()->asInteger(u"id_Oper"), 4);
    // The cursor stands on record 4, operation 5, and then the last two rows go. Neither the id
    // nor the number exists any more, so the cursor falls back to the last of the two remaining
    // rows.
    f.dataSet()->setRecNo(4);
    server.tables[QStringLiteral("dsBlnDetail")].rows.removeLast();
    server.tables[QStringLiteral("dsBlnDetail")].rows.removeLast();
    f.RefreshLite(-1);
    EXPECT_EQ(f.dataSet()->recNo(), 2);

    // A host's own data set: the grid shows it, the frame's stays as it was.
    ClientDataSet host;
    host.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperVid I")});
    f.setDataSet(&host);
    EXPECT_EQ(f.grid()->dataSet(), &host);
    // The host's table has no rows, so there is no operation for these actions to work on, even
    // though the frame's own set still holds some.
    EXPECT_FALSE(f.aProperty->isEnabled());
    EXPECT_FALSE(f.aUnViza->isEnabled());
    EXPECT_EQ(f.statusText(0), QStringLiteral("Всего записей: 0"));
}

TEST_F(JournalBalancesTest, LightJournalShowsTheExtraParametersTheDictionaryMarksVisible)
{
    // Type and NumPrm together choose the column: type 1 with number 2 is Dig2, type 2 with number
    // 3 is Str3. ParName becomes the title under the "Бюджет" band.
    server.tables[QStringLiteral("dsExtDataDict")] = {QStringLiteral("@id_business"),
        QStringLiteral("id_Oper_ExtDataNames I;id_business I;Type I;NumPrm I;ParName S100;Visible B"),
        {{1, 43, 1, 2, QStringLiteral("Вес"), true}, {2, 43, 2, 3, QStringLiteral("Склад"), false}}};
    TfArcLite f;
    f.LoadExtDataColumns(43);
    const QList<GridColumn>& cols = f.grid()->model()->columns();
    const auto column = [&](const QString& field) {
        return *std::find_if(cols.begin(), cols.end(), [&](const GridColumn& c) { return c.field == field; });
    };
    EXPECT_TRUE(column(QStringLiteral("Dig2")).visible);
    EXPECT_EQ(column(QStringLiteral("Dig2")).title, QStringLiteral("Бюджет|Вес"));
    EXPECT_FALSE(column(QStringLiteral("Str3")).visible);
    // Str4 has no dictionary row, and loading the dictionary leaves it visible; a column is hidden
    // by a row that says so, not by the absence of one.
    EXPECT_TRUE(column(QStringLiteral("Str4")).visible);
}

// Открыть opens the row's operation by its kind, read-only once approved;
// the create actions follow the rights and the editors the client holds.
TEST_F(JournalBalancesTest, LightJournalOpensAndCreatesOperationsInTheirEditors)
{
    registerEditors();
    // Warehouse operations are left out of the rights on purpose, so the create actions can be
    // checked for a right without an editor (offsets) and an editor without a right (warehouse).
    server.rights = {{Right::MoneyOperations, 0}, {Right::OffsetOperations, 0}};
    const QVariant approved = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    ClientDataSet host;
    fillHostRows(host,
        {{10, 0, false, nullValue()}, {11, 1, true, approved}, {12, 2, false, nullValue()},
            {13, 201, false, nullValue()}, {14, 3, false, nullValue()}, {15, 4, false, nullValue()}});
    TfArcLite f;
    f.setDataSet(&host);
    ASSERT_TRUE(f.aProperty->isEnabled());
    ASSERT_TRUE(f.aShowArcAnaliz->isEnabled());

    struct Case {
        int recNo;
        const char* opened; // "" opens nothing
        const char* error;
    };
    // Kinds 0, 1 and 2 reach the Empty, Ware and Fin editors. Kinds 201 and 3 open nothing and
    // report nothing, while kind 4 has no registered editor and tells the user so.
    const Case cases[] = {{1, "Empty 10 0 0 -", ""}, {2, "Ware 11 1 1 -", ""}, {3, "Fin 12 0 0 -", ""}, {4, "", ""},
        {5, "", ""}, {6, "", "Редактор операций этого вида недоступен"}};
    for (const Case& c : cases) {
        host.setRecNo(c.recNo);
        // Errors and the editor log are both reset for each case, so a message or an opening can't
        // be credited to the following row.
        errors.clear();
        f.aProperty->trigger();
        EXPECT_EQ(RecordingEditor::opened.join(u'|'), QString::fromUtf8(c.opened)) << c.recNo;
        EXPECT_EQ(errors.join(u'|'), QString::fromUtf8(c.error)) << c.recNo;
        RecordingEditor::opened.clear();
    }

    // A second frame without a host shows that the create actions depend on rights and registered
    // editors, not on the rows of the journal.
    TfArcLite rights;
    QStringList visible, enabled;
    for (QAction* a : rights.newActions) {
        if (a->isVisible())
            visible << a->objectName();
        if (a->isEnabled())
            enabled << a->objectName();
    }
    // Offsets are allowed but have no editor in the client.
    EXPECT_EQ(
        visible, QStringList({QStringLiteral("aNewFin"), QStringLiteral("aNewZac"), QStringLiteral("aNewEmpty")}));
    EXPECT_EQ(enabled, QStringList({QStringLiteral("aNewFin"), QStringLiteral("aNewEmpty")}));
    rights.newActions[1]->trigger();
    // A new operation is passed as id -1, not as the id of a current row, and is neither a mirror
    // half nor read-only.
    EXPECT_EQ(RecordingEditor::opened, QStringList({QStringLiteral("Fin -1 0 0 -")}));

    // Emptying the host's data set has to reach the frame without a new setDataSet call, since the
    // host changes its rows on its own.
    host.emptyDataSet();
    EXPECT_FALSE(f.aProperty->isEnabled());
    EXPECT_FALSE(f.aShowArcAnaliz->isEnabled());
}

// The page of an operation's children: the journal frame over the editor's
// rows, whose created operations become the operation's children.
TEST_F(JournalBalancesTest, AnEditorEmbedsTheJournalOverItsRows)
{
    registerEditors();
    SetupJournal(Catalogue());
    // The catalogue is shared by the process, and a failed assertion returns early. The guard
    // removes the registered services in either case, so they don't leak into later tests.
    const auto clear = qScopeGuard([] { Catalogue().clear(); });
    ASSERT_TRUE(Catalogue().services.embedOperJournal);
    ClientDataSet children;
    fillHostRows(children, {{21, 2, false, nullValue()}, {22, 0, false, nullValue()}});
    QWidget page;

    // An operation that is already stored passes its id to the child, here 7. The parent id -1
    // stands for no stored operation, so the child is opened without a parent.
    const std::pair<int, const char*> cases[] = {{7, "Fin -1 0 0 7"}, {-1, "Fin -1 0 0 -"}};
    for (const auto& [parent, expected] : cases) {
        auto* arc = qobject_cast<TfArc*>(Catalogue().services.embedOperJournal(&page, &children, parent, {}));
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->grid()->dataSet(), &children);
        EXPECT_EQ(arc->grid()->model()->rowCount(), 2);
        // The page is never shown, so isVisible would be false for everything on it. isHidden
        // tells whether the button itself was hidden.
        EXPECT_FALSE(arc->btnCreate->isHidden());
        RecordingEditor::opened.clear();
        arc->action(QStringLiteral("aNewFin"))->trigger();
        EXPECT_EQ(RecordingEditor::opened.join(u'|'), QString::fromLatin1(expected)) << parent;
        // The frame goes before the next round, so the two frames never share the page and the
        // children's data set.
        delete arc;
    }
}

// "Суммы операций" grouped by counterparty: each group row names its group
// in a column of its own and carries the sums of its rows; the visa shows
// the journal's mark and, like the ids, is never summed.
TEST_F(JournalBalancesTest, OperationSumsGroupRowsCarryTheirSums)
{
    ClientDataSet journal;
    journal.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperState I"),
        *FieldDef::fromNotation(u"HasViza B"), *FieldDef::fromNotation(u"ContrAgentName S50"),
        *FieldDef::fromNotation(u"SummOper F"), *FieldDef::fromNotation(u"DateCreate DT")});
    const QDateTime at(QDate(2026, 12, 17), QTime(20, 41, 59));
    journal.appendRecord({11, 0, true, QStringLiteral("Альфа"), 238429.15, at});
    journal.appendRecord({12, 0, false, QStringLiteral("Бета"), 100.5, at});
    journal.appendRecord({13, 0, true, QStringLiteral("Альфа"), 1000.0, at});
    DataGrid grid;
    grid.setDataSet(&journal);
    // The columns are narrowed to those that are visible by default and present in this small
    // journal; their order still comes from ArcColumns, and the expected rows below rely on it.
    QList<GridColumn> columns;
    for (const GridColumn& c : ArcColumns())
        if (c.visible && journal.hasField(c.field))
            columns << c;
    grid.setColumns(columns);
    TArcAnaliz a;
    a.LoadFromGrid(&grid);
    const QStandardItemModel* m = a.model();
    // The match is on the end of the header because a title may start with its band. It returns -1
    // when nothing matches.
    const auto column = [&](const QString& title) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->horizontalHeaderItem(c)->text().endsWith(title))
                return c;
        return -1;
    };
    const auto texts = [&](const QModelIndex& parent, int row) {
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->index(row, c, parent).data().toString();
        return out.join(u'|');
    };
    ASSERT_EQ(m->horizontalHeaderItem(0)->text(), QStringLiteral("Виза"));
    EXPECT_EQ(texts({}, 0), QStringLiteral("✓|17.12.2026 20:41|238 429,15|Альфа|11")) << "ungrouped";

    // Grouping puts the "Группа" column at the front and shifts the others right by one, which is
    // why the column is looked up before the call.
    a.groupBy(column(QStringLiteral("Контрагент")));
    ASSERT_EQ(m->horizontalHeaderItem(0)->text(), QStringLiteral("Группа"));
    ASSERT_EQ(m->rowCount(), 3) << "two groups and the total";
    // Two rows give 238429.15 + 1000 = 239429.15, shown both in the group's text and under the sum
    // column. The visa, date and id cells stay empty, since a total of them would mean nothing.
    EXPECT_EQ(texts({}, 0), QStringLiteral("Альфа (2) [Сумма=239 429,15]|||239 429,15||"));
    EXPECT_EQ(texts({}, 1), QStringLiteral("Бета (1) [Сумма=100,50]|||100,50||"));
    // The grand total adds the groups, 239429.15 + 100.50, and stands at the top level as a row of
    // its own.
    EXPECT_EQ(texts({}, 2), QStringLiteral("Итого|||239 529,65||"));
    // Operation 13 was third in the journal but is the second child of "Альфа", because operation
    // 12 went to the other group. Child rows leave the group column empty.
    EXPECT_EQ(texts(m->index(0, 0), 1), QStringLiteral("|✓|17.12.2026 20:41|1 000,00|Альфа|13"));
    EXPECT_EQ(texts(m->index(1, 0), 0), QStringLiteral("||17.12.2026 20:41|100,50|Бета|12"));
}

TEST_F(JournalBalancesTest, RateHistoryPutsEveryRateOnTheRowOfItsDate)
{
    TRateHist w;
    ClientDataSet h;
    h.createDataSet({*FieldDef::fromNotation(u"Id_business I"), *FieldDef::fromNotation(u"BsnName S255"),
        *FieldDef::fromNotation(u"Id_Currency I"), *FieldDef::fromNotation(u"CrnName S255"),
        *FieldDef::fromNotation(u"DateAssign DT"), *FieldDef::fromNotation(u"RealRate F")});
    const auto at = [](int day, int hour = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); };
    // The rates are 91 to 95 on 1 to 5 March, so a value placed on the wrong date is visible at
    // once.
    for (int day : {1, 2, 3, 4, 5})
        h.appendRecord({1, QStringLiteral("Альфа"), 5, QStringLiteral("USD"), at(day), 90.0 + day});
    h.appendRecord({2, QStringLiteral("Бета"), 6, QStringLiteral("USD"), at(2), 80.0});
    // A null rate must leave its cell empty and not show as zero.
    h.appendRecord({2, QStringLiteral("Бета"), 6, QStringLiteral("USD"), at(4), nullValue()});
    // Two rates fall on 6 March. They share one row because the time is ignored, and the later
    // 82.5 replaces 81.0.
    h.appendRecord({2, QStringLiteral("Бета"), 6, QStringLiteral("USD"), at(6, 9), 81.0});
    h.appendRecord({2, QStringLiteral("Бета"), 6, QStringLiteral("USD"), at(6, 12), 82.5});
    w.FillGrid(h);
    QStringList rows;
    // Row 0 is the header, and column 0 is skipped. A cell that was never filled may have no item
    // at all, hence the null check before its text is read.
    for (int r = 0; r < w.AdvStringGrid1->rowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < w.AdvStringGrid1->columnCount(); ++c)
            cells << (w.AdvStringGrid1->item(r, c) ? w.AdvStringGrid1->item(r, c)->text() : QString());
        rows << cells.join(u';');
    }
    EXPECT_EQ(rows,
        QStringList({QStringLiteral("Дата;Альфа;Бета"), QStringLiteral("01.03.2026;91,0000;"),
            QStringLiteral("02.03.2026;92,0000;80,0000"), QStringLiteral("03.03.2026;93,0000;"),
            QStringLiteral("04.03.2026;94,0000;"), QStringLiteral("05.03.2026;95,0000;"),
            QStringLiteral("06.03.2026;;82,5000")}));
}

TEST_F(JournalBalancesTest, RateHistoryReadsOnlyForAChosenCurrencyUpToTheDayAfter)
{
    server.tables[QStringLiteral("dsCrnNames")] = {QStringLiteral("@FastAccess;@AvForPay"),
        QStringLiteral("Name S30;id_Currency I"), {{QStringLiteral("Доллар США"), 5}}};
    server.tables[QStringLiteral("dsRateHist")] = {QStringLiteral("@Id_Currency;@Id_business;@DateFrom;@DateTo"),
        QStringLiteral("Id_business I;BsnName S255;Id_Currency I;CrnName S255;DateAssign DT;RealRate F"),
        {{1, QStringLiteral("Альфа"), 5, QStringLiteral("USD"), QDateTime(QDate(2026, 3, 2), QTime(8, 0)), 91.5}}};
    {
        // The inner scope destroys the first window before the second is made, so the check at the
        // end can't succeed through a window that is still open.
        TRateHist w;
        w.LoadRates();
        // Opening reads the currency list alone; no rates are requested while the selection is -1.
        EXPECT_EQ(server.calls, QStringList{QStringLiteral("dsCrnNames(@FastAccess=,@AvForPay=)")});
        EXPECT_EQ(w.lcCrn->currentIndex(), -1);
        // Nothing to preview, print or export before a currency is chosen.
        try {
            w.RequireRates();
            ADD_FAILURE() << "a preview without a currency";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Не выбрана валюта"));
        }
        // The period is set before the currency, and the call list is cleared, so the next call
        // seen is the one caused by the choice itself.
        w.dtFrom->setDate(QDate(2026, 3, 2));
        w.dtTo->setDate(QDate(2026, 3, 2));
        server.calls.clear();
        // Choosing the currency reads its rates.
        w.lcCrn->setCurrentIndex(0);
        // A one-day period of 2 March goes out as midnight to the following midnight; equal bounds
        // would cover no more than an instant.
        EXPECT_EQ(server.calls.last(),
            QStringLiteral("dsRateHist(@Id_Currency=5,@Id_business=,"
                           "@DateFrom=2026-03-02T00:00:00.000,@DateTo=2026-03-03T00:00:00.000)"));
        // Row 1 is the first date and column 2 the first business, after the date in column 1.
        EXPECT_EQ(w.AdvStringGrid1->item(1, 2)->text(), QStringLiteral("91,5000"));
        // A preview of the table shown reads nothing; of another period it reads that period first.
        server.calls.clear();
        w.RequireRates();
        EXPECT_TRUE(server.calls.isEmpty());
        w.dtTo->setDate(QDate(2026, 3, 4));
        // The changed end date makes the shown table stale, so the read now ends at 5 March, the
        // day after the chosen 4 March.
        w.RequireRates();
        EXPECT_TRUE(server.calls.last().endsWith(QStringLiteral("@DateTo=2026-03-05T00:00:00.000)")))
            << server.calls.last().toStdString();
    }
    // The chosen currency is kept for the next opening.
    TRateHist again;
    // The saved currency can be selected only once the list has been read, so the text is checked
    // after loading.
    again.LoadRates();
    EXPECT_EQ(again.lcCrn->currentText(), QStringLiteral("Доллар США"));
}

TEST_F(JournalBalancesTest, ClosingsOpenTheBalanceAroundTheClosingOfTheBusinessRead)
{
    server.tables[QStringLiteral("dsRezGetList")] = {QStringLiteral("@id_business;@DateFrom;@DateTo"),
        QStringLiteral("id_Rez I;DateCreate DT;id_business I;Name S50"),
        {{7, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), 43, QStringLiteral("Торговый дом")}}};
    QStringList opened;
    // The replacement service writes down the report, business, end moment and mode instead of
    // opening a window. It holds a reference to the local list, so it must not stay in the
    // catalogue after this test.
    Catalogue().services.showReport = [&](const QString& report, const TParamBlnc& p, int mode) {
        opened << QStringLiteral("%1 %2 %3 %4")
                      .arg(report, p.id_business.toString(), p.DateTo.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"))
                      .arg(mode);
    };
    TfBalanceArc f;
    f.dataSet()->setSource(&server);
    EXPECT_FALSE(f.aOpenBefore->isEnabled());
    f.dtFrom->setDate(QDate(2026, 3, 1));
    f.dtTo->setDate(QDate(2026, 3, 31));
    f.LoadList(43);
    // Here the end of the period is the last millisecond of the chosen day, unlike the rate
    // history, which sends the next midnight.
    EXPECT_EQ(server.calls.last(),
        QStringLiteral("dsRezGetList(@id_business=43,@DateFrom=2026-03-01T00:00:00.000,"
                       "@DateTo=2026-03-31T23:59:59.999)"));
    EXPECT_TRUE(f.aOpenBefore->isEnabled());
    // The selector moves to business 24 with no new read. The rows on screen still belong to 43,
    // so that is the business the balances must open for.
    f.bsnSelector()->SetBsnID(24);
    emit f.bsnSelector()->businessChosen(24);
    f.aOpenBefore->trigger();
    f.aOpenAfter->trigger();
    // The closing is at 23:59:59. One second earlier shows the balance before it, and one second
    // later, already 1 April, the balance after it.
    EXPECT_EQ(opened,
        QStringList({QStringLiteral("ShowBalanceBsn 43 31.03.2026 23:59:58 0"),
            QStringLiteral("ShowBalanceBsn 43 01.04.2026 00:00:00 0")}));

    // An empty period leaves both disabled; so does a client without the balance window.
    server.tables[QStringLiteral("dsRezGetList")].rows.clear();
    f.LoadList(43);
    EXPECT_FALSE(f.aOpenAfter->isEnabled());
    Catalogue().services.showReport = nullptr;
}
