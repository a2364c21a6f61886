// The management report windows over the stand-in server: what the cost
// report, its detail, the comparison of monthly results, the inactive
// objects and the samples send; the month of a focused column; the year lists.

#include "RefServerFake.h"

#include "BsnSelector.h"
#include "Clock.h"
#include "DataGrid.h"
#include "uRepLoss.h"
#include "uRepLossDet.h"
#include "uRepObr.h"
#include "uRepOld.h"
#include "uRepSvod.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

using namespace qrt;
using namespace qrt::client;
using qrt::test::RefWindowTest;

namespace {

// Opens the management report windows against a fake server and checks the calls they send, which
// the server logs as text such as dsRepSvod(@Id_business=7,@Year=2026,@ID=). SetUp fixes the clock
// at 14 May 2026, on which the offered years and the preset month depend, and describes each table
// by its parameters, its fields and its rows. server.take() returns the log and empties it, so a
// check sees just the calls made since the one before. Detail windows are separate top-level
// windows: the tests find them through QApplication, and TearDown deletes them.
QString treeFields(const QStringList& kinds)
{
    QStringList f{QStringLiteral("ID I"), QStringLiteral("PID I"), QStringLiteral("ForOrder I"),
        QStringLiteral("Name S255"), QStringLiteral("ParentName S255")};
    // Each kind adds 12 months, a year and an average, 14 columns in all: three kinds make the 42
    // and one kind the 14 amounts that treeRow is given.
    for (const QString& k : kinds) {
        for (int m = 1; m <= 12; ++m)
            f << QStringLiteral("M%1_%2 F").arg(m).arg(k);
        f << QStringLiteral("Y_%1 F").arg(k) << QStringLiteral("AVG_%1 F").arg(k);
    }
    return f.join(u';');
}

// The values follow the field order of treeFields, with id used again for ForOrder. A null pid
// makes a root row; a table with further fields has their values appended by the caller.
QVariantList treeRow(int id, const QVariant& pid, const QString& name, const QString& parent, int amounts)
{
    QVariantList row{id, pid, id, name, parent};
    for (int i = 0; i < amounts; ++i)
        row << 1.0;
    return row;
}

QStringList callsOf(const QStringList& calls, const QString& provider)
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(provider + u'('))
            out << c;
    return out;
}

// Qt promises no order for topLevelWidgets(), so index 0 is only meaningful while a single detail
// window is open.
QList<TRepLossDet*> detailWindows()
{
    QList<TRepLossDet*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TRepLossDet*>(w))
            out << d;
    return out;
}

// Lets the one-shot timers of the window fire.
void settle()
{
    // One processEvents call could return before a timer is due, so events are handled for 30 ms
    // of real time. QElapsedTimer is independent of the fixed Clock.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void chooseYear(QComboBox* box, int year)
{
    box->setCurrentIndex(box->findData(year));
}

// Focuses the cell of the row and column (0-based, "Название" being 0).
void focusCell(DataGrid* grid, int row, int column)
{
    // Record numbers count from 1 and model rows from 0. The record supplies the group and item of
    // a request, the view's current column its month.
    grid->dataSet()->setRecNo(row + 1);
    grid->view()->setCurrentIndex(grid->model()->index(row, column));
}

class MgmtReportsWindowTest : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        Clock::setFixedNow(QDateTime(QDate(2026, 5, 14), QTime(10, 0)));
        server.businessList << TBsnObj(7, QStringLiteral("Седьмой"));
        // The last two values of each row are WorkSum and id_Oper, left null. The spaces around
        // "Аренда" must be gone in the request: the tests expect @Str4=Аренда.
        server.tables[QStringLiteral("dsRPT_NewRepTree")]
            = {QStringLiteral("@Id_business;@RepNum;@Year;@Str3;@Str4;@M"),
                treeFields({QStringLiteral("C"), QStringLiteral("NC"), QStringLiteral("TOTAL")})
                    + QStringLiteral(";WorkSum F;id_Oper I"),
                {treeRow(1, QVariant(), QStringLiteral("Офис"), QString(), 42) << QVariant() << QVariant(),
                    treeRow(2, 1, QStringLiteral(" Аренда "), QStringLiteral("Офис"), 42) << QVariant() << QVariant()}};
        server.tables[QStringLiteral("dsRepSvod")]
            = {QStringLiteral("@Id_business;@Year;@ID"), treeFields({QStringLiteral("TOTAL")}),
                {treeRow(1, QVariant(), QStringLiteral("Результат"), QString(), 14),
                    treeRow(2, 1, QStringLiteral("Прибыль"), QStringLiteral("Результат"), 14)}};
        server.tables[QStringLiteral("dsExtDataDict")]
            = {QStringLiteral("@id_business"), QStringLiteral("Type I;NumPrm I;ParName S50;Visible B"), {}};
    }
    void TearDown() override
    {
        qDeleteAll(detailWindows());
        Clock::setFixedNow(QDateTime());
        RefWindowTest::TearDown();
    }
};

TEST(MgmtReportColumns, MonthOfTheFocusedColumn)
{
    // Columns counted from 1 for "Название": three a month, then the average
    // and the year.
    const std::pair<int, int> cases[]
        = {{1, 0}, {2, 1}, {4, 1}, {9, 3}, {37, 12}, {38, 13}, {40, 13}, {41, 14}, {43, 14}};
    // The expected months agree with (column + 1) / 3 in whole numbers: 1 gives 0, 9 gives 10 / 3
    // = 3, 40 gives 41 / 3 = 13 and 41 gives 14.
    for (const auto& [column, month] : cases)
        EXPECT_EQ(LossMonthOfColumn(column), month) << column;
    EXPECT_EQ(LossMonthTitle(QStringLiteral("Март|Безнал")), QStringLiteral("Март"));
    EXPECT_EQ(LossMonthTitle(QStringLiteral("Итого за год|Всего")), QStringLiteral("Итого за год"));
    // Both ends belong to the range, and a first year after the last gives an empty list.
    EXPECT_EQ(ReportYears(2009, 2008), QList<int>());
    EXPECT_EQ(ReportYears(2024, 2026), (QList<int>{2024, 2025, 2026}));
}

// Report 300 for business 7 and 2024 asks for the tree with the business
// negated; a cell's detail asks with it positive, naming the group and item
// and the month of the focused column; a group's detail sends no item.
TEST_F(MgmtReportsWindowTest, CostReportAndItsCellDetail)
{
    TRepLoss w(300);
    // 2009 to 2026 inclusive are 18 years; the last comes from the fixed clock.
    EXPECT_EQ(w.cbYear->count(), 18);
    EXPECT_EQ(w.cbYear->itemText(0), QStringLiteral("2009"));
    EXPECT_EQ(w.selectedYear(), 2026);
    w.Reload();
    EXPECT_TRUE(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")).isEmpty()) << "no business: nothing read";

    w.fBsnSelector1->SetBsnID(7);
    chooseYear(w.cbYear, 2024);
    w.Button1->click();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")),
        QStringList{QStringLiteral("dsRPT_NewRepTree(@Id_business=-7,@RepNum=300,@Year=2024,@Str3=,@Str4=,@M=)")});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Сводный отчет по затратам"));
    EXPECT_TRUE(w.aDetail->isEnabled());

    // Column 8 from 0 is 9 from 1, hence @M=3. Row 1 is the item, so its parent's name goes out as
    // @Str3 and its own as @Str4.
    focusCell(w.DBGridEh1, 1, 8); // "Март|Безнал"
    w.aDetail->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")),
        QStringList{
            QStringLiteral("dsRPT_NewRepTree(@Id_business=7,@RepNum=300,@Year=2024,@Str3=Офис,@Str4=Аренда,@M=3)")});
    ASSERT_EQ(detailWindows().size(), 1);
    EXPECT_EQ(detailWindows()[0]->windowTitle(), QStringLiteral("Сводный отчет по затратам Офис/Аренда, месяц Март"));

    // Row 0 is the group itself: its own name is @Str3 and @Str4 stays empty. Column 40 is 41 from
    // 1, which gives 14.
    focusCell(w.DBGridEh1, 0, 40); // "Итого за год|Нал"
    w.aDetail->trigger();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")),
        QStringList{QStringLiteral("dsRPT_NewRepTree(@Id_business=7,@RepNum=300,@Year=2024,@Str3=Офис,@Str4=,@M=14)")});

    // The costs of no report name neither group, item nor month.
    w.Button2->click();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")),
        QStringList{QStringLiteral("dsRPT_NewRepTree(@Id_business=7,@RepNum=-26,@Year=2024,@Str3=,@Str4=,@M=0)")});
    QStringList titles;
    for (TRepLossDet* d : detailWindows())
        titles << d->windowTitle();
    EXPECT_TRUE(titles.contains(QStringLiteral("Не вошли в отчет"))) << titles.join(u'\n').toStdString();
}

TEST_F(MgmtReportsWindowTest, DetailTitleAndMissingBusiness)
{
    TRepLoss w(200);
    w.fBsnSelector1->SetBsnID(7);
    w.Reload();
    focusCell(w.DBGridEh1, 1, 1); // "Январь|Нал"
    w.aDetail->trigger();
    ASSERT_FALSE(detailWindows().isEmpty());
    EXPECT_EQ(detailWindows()[0]->windowTitle(), QStringLiteral("Затраты по офисам Офис/Аренда, месяц Январь"));

    TRepLoss none(100);
    // Drops the reads of the first window, so that the last check covers only the click without a
    // business.
    server.take();
    none.Button2->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Введены не все данные|Не выбран бизнес")});
    EXPECT_TRUE(server.take().isEmpty());
}

// The comparison sends the business as it is; its month is the column.
TEST_F(MgmtReportsWindowTest, MonthlyResultsAndTheirDetail)
{
    TRepSvod w;
    w.fBsnSelector1->SetBsnID(7);
    w.Reload();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRepSvod")),
        QStringList{QStringLiteral("dsRepSvod(@Id_business=7,@Year=2026,@ID=)")});
    // This grid has one amount a month: columns 1 to 12 are the months and 13 the average, so the
    // column number is sent as @M without division by three.
    focusCell(w.DBGridEh1, 1, 13); // "Среднее за месяц"
    w.aDetail->trigger();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsRPT_NewRepTree")),
        QStringList{QStringLiteral(
            "dsRPT_NewRepTree(@Id_business=7,@RepNum=0,@Year=2026,@Str3=Результат,@Str4=Прибыль,@M=13)")});
    ASSERT_FALSE(detailWindows().isEmpty());
    EXPECT_EQ(detailWindows()[0]->windowTitle(),
        QStringLiteral("Сравнение ежемесячных результатов Результат/Прибыль, месяц Среднее за месяц"));
}

// Inactive objects: 2006 .. 2026 offered, 2007 chosen and sent as its last day.
TEST_F(MgmtReportsWindowTest, InactiveObjectsYearAndDay)
{
    server.tables[QStringLiteral("dsRPT_OLD_WARE")] = {QStringLiteral("@id_business;@LastDate"),
        QStringLiteral("ID I;Name S50;OperSummSysCur F;LastDate DT;CatName S255"), {}};
    TRepOld w(200);
    EXPECT_EQ(w.cbYear->count(), 21);
    EXPECT_EQ(w.cbYear->currentText(), QStringLiteral("2007"));
    w.fBsnSelector1->SetBsnID(7);
    w.Reload();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Не используемые товары"));
    const QStringList calls = callsOf(server.take(), QStringLiteral("dsRPT_OLD_WARE"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("dsRPT_OLD_WARE(@id_business=7,@LastDate=2007-12-31T00:00:00")))
        << calls[0].toStdString();
}

// Samples: a double click reads the sample's lines, again on a second double
// click; another row empties them; "Перечитать" without a month is refused.
TEST_F(MgmtReportsWindowTest, SamplesAndTheirLines)
{
    // The same provider serves both reads: an empty @OrdNum asks for the samples, a number such as
    // S-1 for the lines of one. The fake answers both with these rows.
    server.tables[QStringLiteral("dsOrb")] = {QStringLiteral("@M;@Year;@OrdNum"),
        QStringLiteral("OrdNum S255;SummRaw F;Cnt I;id_Oper I;OType I;SummOper F"),
        {{QStringLiteral("S-1"), 240.0, 1, QVariant(), QVariant(), QVariant()},
            {QStringLiteral("S-2"), 20.0, 0, QVariant(), QVariant(), QVariant()}}};
    TRepObr w;
    EXPECT_EQ(w.cbYear->itemText(0), QStringLiteral("2013"));
    EXPECT_EQ(w.cbM->currentText(), QStringLiteral("Май"));
    w.Reload();
    EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsOrb")),
        QStringList{QStringLiteral("dsOrb(@M=5,@Year=2026,@OrdNum=)")});
    for (int i = 0; i < 2; ++i) {
        emit w.DBGridEh1->rowActivated(0);
        // The lines are read from a one-shot timer, so the call reaches the log only after the
        // event loop has run.
        settle();
        EXPECT_EQ(callsOf(server.take(), QStringLiteral("dsOrb")),
            QStringList{QStringLiteral("dsOrb(@M=5,@Year=2026,@OrdNum=S-1)")});
        EXPECT_TRUE(w.cdsObrDet.isActive());
    }
    // Record 2 is another sample, and the lines of S-1 must not stay beside it.
    w.cdsObr.setRecNo(2);
    EXPECT_FALSE(w.cdsObrDet.isActive());

    w.cbM->setCurrentIndex(-1);
    w.Button1->click();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Не выбран месяц")});
}

} // namespace
