// The yearly budget in the client: the tree's rules (months asked, column
// visibility, empty rows, the days of a band, the settings key), and the item
// dialog and header editor against a stand-in server: the monthly sums, the
// lock of a user holding right 103 alone, the 33 values sent to
// BJ_ItemEdit_v2, and the year the header editor shows and saves.

#include "DialogService.h"
#include "RefServerFake.h"
#include "UserError.h"
#include "frBJItemProp_v2.h"
#include "frBJList_v2.h"
#include "frBJTree.h"
#include "frBJTree_v2.h"
#include "uBJTreeEdit_v2.h"

#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

namespace qrt::test {
namespace {

class YearServer : public FakeServer {
public:
    YearServer()
    {
        QString fields = QStringLiteral("isDeb B;P_Name S255;id_BJ_Obj I;id_business I;ExtID I;RealName S255;"
                                        "id_BJ_Item AI;id_BJ_Tree I;Name S255;Disabled B;PlanIn BCD19.4;"
                                        "PlanDelta BCD19.4;id_Acc I;id_ContrAgent I;OrdNum_I I;old_I I;"
                                        "PlanCorrect BCD19.4;isDirect B;isInState B");
        QVariantList row = {false, "Расходы", 501, 1, {}, "Касса", 57, 11, {}, false, 10.0, 150.0, 1101, {}, {}, {},
            -30.0, true, false};
        for (int m = 1; m <= 12; ++m) {
            fields += QStringLiteral(";PlanDelta%1 F;PlanCorrect%1 F").arg(m);
            row << (m == 3   ? QVariant(100.0)
                    : m == 5 ? QVariant(50.0)
                             : QVariant())
                << (m == 3 ? QVariant(-30.0) : QVariant());
        }
        tables.insert(
            QStringLiteral("dsBIP2"), {QStringLiteral("@id_BJ_Item"), fields, {row}, QStringLiteral("@id_BJ_Item=-1")});
        tables.insert(QStringLiteral("dsBJTProp"),
            {QStringLiteral("@id_BJ_Tree"),
                QStringLiteral("id_BJ_Tree AI;id_BJ_Obj I;Name S255;Disabled B;PID I;PName S255;isDeb B;ExtID I"),
                {{11, 501, "Расходы", false, {}, {}, false, {}}}});
        tables.insert(QStringLiteral("dsBJProp"),
            {QStringLiteral("@id_BJ_Obj"),
                QStringLiteral("id_BJ_Obj AI;id_business I;Name S255;StartDate DT;StopDate DT"),
                {{501, 1, "План", QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
                    QDateTime(QDate(2024, 12, 31), QTime(0, 0))}},
                QStringLiteral("@id_BJ_Obj=-1")});
        answer = [this](const QString& member, QVariantList& args) {
            if (!member.startsWith(u"BJ_"))
                return QVariant(true);
            sent[member] = normalized(args);
            return QVariant(77);
        };
    }
    // The arguments of the last call of the member: numbers plain, dates as
    // days, empty values as nothing.
    QString lastCall(const QString& member) const { return sent.value(member); }
    static QString normalized(const QVariantList& args)
    {
        QStringList out;
        for (const QVariant& v : args) {
            if (isNullish(v))
                out << QString();
            else if (v.typeId() == QMetaType::Bool)
                out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (v.typeId() == QMetaType::QDateTime)
                out << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
            else if (v.typeId() == QMetaType::QString)
                out << v.toString();
            else
                out << QString::number(v.toDouble());
        }
        return out.join(u',');
    }
    QHash<QString, QString> sent;
};

using client::BJYearSettings;

// Column visibility after a load with the service row: settings x service
// value x current month.
TEST(BudgetYearRules, ColumnVisibility)
{
    BJYearSettings plain;
    BJYearSettings future;
    future.nonShowFuture = true;
    BJYearSettings allCols;
    allCols.nullCol = false;
    BJYearSettings noDelta;
    noDelta.showDelta = false;
    BJYearSettings noTRez;
    noTRez.showTRez = false;
    BJYearSettings noMay;
    noMay.month[4] = false;
    BJYearSettings noQ1;
    noQ1.showQ[0] = false;
    const struct {
        const char* field;
        int band;
        const BJYearSettings& s;
        QVariant service;
        int month;
        bool shown;
    } cases[] = {
        {"PlanDeltaQ1", 0, plain, 0, 6, false},
        {"PlanDeltaQ1", 0, plain, 1, 6, true},
        {"PlanDeltaQ1", 0, noQ1, 1, 6, false},
        {"PlanDelta3", 3, plain, 0, 6, true}, // a month band by its month alone
        {"PlanDelta4", 4, future, 1, 3, false},
        {"S_PayQ2", 0, future, 1, 3, false},
        {"S_PayQ1", 0, future, 1, 3, true},
        {"S_PayYear", 0, future, 1, 3, true},
        {"PlanDelta12", 12, future, 1, 12, true},
        {"DeltaQ4", 0, future, 1, 12, true},
        {"PRCQ3", 0, allCols, 0, 6, true},
        {"DeltaYear", 0, noDelta, 1, 6, false},
        {"PlanDelta1", 1, noDelta, 1, 6, true},
        {"TRezYear", 0, plain, 1, 6, true},
        {"TRezYear", 0, noTRez, 1, 6, false},
        {"S_Pay5", 5, noMay, 1, 6, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client::BJYearColumnShown(QString::fromLatin1(c.field), c.band, c.s, c.service, c.month), c.shown)
            << c.field << " month " << c.month;

    const auto asked = [](const BJYearSettings& s, int month) {
        QString out;
        for (bool b : client::BJYearMonthsAsked(s, month))
            out += b ? u't' : u'f';
        return out;
    };
    EXPECT_EQ(asked(future, 3), QStringLiteral("tttfffffffff"));
    EXPECT_EQ(asked(future, 12), QStringLiteral("tttttttttttt"));
    EXPECT_EQ(asked(noMay, 3), QStringLiteral("ttttfttttttt"));
}

// Empty rows, the days of each kind of band (the year band the whole year),
// and the settings key suffixes.
TEST(BudgetYearRules, RowsBandsAndSettings)
{
    EXPECT_FALSE(client::BJYearRowEmpty(1500, 0, 0, 0, 0));
    EXPECT_TRUE(client::BJYearRowEmpty(5, 0, QVariant(), 0, 0));
    EXPECT_FALSE(client::BJYearRowEmpty(5, 0, 0, 0.01, 0));
    EXPECT_FALSE(client::BJYearRowEmpty(-99999, 0, 0, 0, 0));

    const struct {
        int band;
        QDate first, last;
    } bands[] = {
        {0, {2026, 1, 1}, {2026, 12, 31}},
        {1, {2026, 1, 1}, {2026, 1, 31}},
        {2, {2026, 2, 1}, {2026, 2, 28}},
        {4, {2026, 1, 1}, {2026, 3, 31}},
        {8, {2026, 4, 1}, {2026, 6, 30}},
        {12, {2026, 7, 1}, {2026, 9, 30}},
        {15, {2026, 12, 1}, {2026, 12, 31}},
        {16, {2026, 10, 1}, {2026, 12, 31}},
        {17, {2026, 1, 1}, {2026, 12, 31}},
    };
    for (const auto& b : bands)
        EXPECT_EQ(client::BJYearBandPeriod(b.band, 2026), std::make_pair(b.first, b.last)) << b.band;

    EXPECT_EQ(client::BJYearSettingsSuffix(5, 1, true), QStringLiteral("BJ_5"));
    EXPECT_EQ(client::BJYearSettingsSuffix(5, 1, false), QString());
    EXPECT_EQ(client::BJYearSettingsSuffix(0, 3, true), QStringLiteral("BSN_3"));
    EXPECT_EQ(client::BJYearSettingsSuffix(-1, -1, false), QString());

    // The list's years and commands.
    EXPECT_EQ(client::BJListYears(2011), QList<int>{2011});
    EXPECT_TRUE(client::BJListYears(2010).isEmpty());
    EXPECT_EQ(client::BJListYears(2013), (QList<int>{2011, 2012, 2013}));
    const client::BJListV2Enabling empty = client::BJListV2Rules(false, true, true, true, true);
    EXPECT_TRUE(empty.add);
    EXPECT_FALSE(empty.edit || empty.copy || empty.remove);
    EXPECT_FALSE(client::BJListV2Rules(true, false, true, true, true).add);
}

// The section the adding commands use and the captions' group text: an
// ordinary section itself, else its ordinary parent; a fixed section at the
// top has none. Then what the rows and rights enable, and the period text.
TEST(BudgetYearRules, CommandsTargetAndCaptions)
{
    using client::BJYearRowSection;
    const BJYearRowSection none;
    const BJYearRowSection income{true, 5, false, QStringLiteral("Доходы")};
    const BJYearRowSection fixed{true, 7, true, QStringLiteral("Итог")};
    const BJYearRowSection item{true, -1, false, QStringLiteral("Аренда")};
    const struct {
        BJYearRowSection current, parent;
        int section;
        const char* text;
    } targets[] = {
        {income, none, 5, " в группу \"Доходы\""},
        {item, income, 5, " в группу \"Доходы\""},
        {fixed, income, 5, " в группу \"Доходы\""},
        {fixed, none, -1, " в группу \"Итог\""},
        {item, fixed, -1, " в группу \"Итог\""},
        {none, none, -1, ""},
    };
    for (const auto& t : targets) {
        const client::BJYearTarget got = client::BJYearTargetOf(t.current, t.parent);
        EXPECT_EQ(got.section, t.section) << t.current.name.toStdString();
        EXPECT_EQ(got.text, QString::fromUtf8(t.text)) << t.current.name.toStdString();
    }

    client::BJTreeRow fixedTop;
    fixedTop.current = true;
    fixedTop.section = 7;
    fixedTop.fixed = true;
    client::BJTreeRow account;
    account.current = true;
    account.item = 12;
    account.account = true;
    client::BJTreeRow sectionRow;
    sectionRow.current = true;
    sectionRow.section = 5;
    const client::BJTreeRights all{true, true, true};
    const client::BJTreeRights only103{false, false, true};
    const client::BJTreeRights only104{true, false, false};

    const client::BJMenuEnabling top = client::BJYearMenuRules(fixedTop, all, false);
    EXPECT_TRUE(top.baseGroups);
    EXPECT_FALSE(top.group || top.adds || top.remove || top.edit || top.detail);
    const client::BJMenuEnabling acc104 = client::BJYearMenuRules(account, only104, true);
    EXPECT_TRUE(acc104.group && acc104.adds && acc104.remove && acc104.detail && acc104.accountCard);
    EXPECT_FALSE(acc104.edit || acc104.settlements || acc104.marks);
    const client::BJMenuEnabling acc103 = client::BJYearMenuRules(account, only103, true);
    EXPECT_FALSE(acc103.baseGroups || acc103.group || acc103.adds || acc103.remove);
    EXPECT_TRUE(acc103.edit);
    EXPECT_FALSE(client::BJYearMenuRules(sectionRow, all, true).detail);

    EXPECT_EQ(client::BJYearPeriodText(0, 2026), QStringLiteral("год 2026"));
    EXPECT_EQ(client::BJYearPeriodText(4, 2026), QStringLiteral("1 кв. 2026"));
    EXPECT_EQ(client::BJYearPeriodText(17, 2026), QStringLiteral("весь год 2026"));
    EXPECT_EQ(client::BJYearPeriodText(1, -1), QStringLiteral("Январь"));
}

class BudgetYearClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetServerAccess(&server);
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        SetServerAccess(nullptr);
    }
    YearServer server;
    QStringList boxes;
};

// An account item read back: March 100 and -30 give 70, the year's totals,
// a typed value recomputes them; with right 103 alone only the corrections
// stay open; the save sends the 33 values in their order.
TEST_F(BudgetYearClientTest, ItemMonthsSumsAndLock)
{
    client::TfBJItemProp_v2 f;
    f.open(57, 1, 3, 11, false);
    EXPECT_EQ(f.caption(), QStringLiteral("Счет, расходы"));
    EXPECT_EQ(f.edName->text(), QStringLiteral("Касса"));
    EXPECT_TRUE(f.edName->isReadOnly());
    EXPECT_EQ(f.cellText(2, 2), QStringLiteral("70"));
    EXPECT_EQ(f.cellText(12, 0), QStringLiteral("150"));
    EXPECT_EQ(f.cellText(12, 1), QStringLiteral("-30"));
    EXPECT_EQ(f.cellText(12, 2), QStringLiteral("120"));
    f.tbMonths->item(0, 1)->setText(QStringLiteral("2,5"));
    EXPECT_EQ(f.cellText(0, 2), QLocale().toString(2.5, 'f', 1));
    EXPECT_EQ(f.cellText(12, 2), QLocale().toString(122.5, 'f', 1));

    f.applyRights(false, true);
    EXPECT_FALSE(f.edName->isEnabled());
    EXPECT_FALSE(f.edPlanIn->isEnabled());
    EXPECT_FALSE(f.btSection->isEnabled());
    for (int m = 0; m < 12; ++m) {
        EXPECT_FALSE(f.cellEditable(m, 0)) << m;
        EXPECT_TRUE(f.cellEditable(m, 1)) << m;
        EXPECT_FALSE(f.cellEditable(m, 2)) << m;
    }
    f.applyRights(true, false);
    EXPECT_TRUE(f.cellEditable(4, 0));

    ASSERT_TRUE(f.save());
    EXPECT_EQ(server.lastCall(QStringLiteral("BJ_ItemEdit_v2")),
        QStringLiteral("57,11,Касса,10,,1101,false,true,false,,2.5,,,100,-30,,,50,,,,,,,,,,,,,,,"));

    // Thousands are read back as written, whatever the locale groups them with.
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::German), QLocale(QLocale::Russian)}) {
        const QLocale keep;
        QLocale::setDefault(locale);
        f.setMonth(6, 12345.5, -1000);
        EXPECT_EQ(f.plan(6).toDouble(), 12345.5) << locale.name().toStdString();
        EXPECT_EQ(f.correction(6).toDouble(), -1000) << locale.name().toStdString();
        QLocale::setDefault(keep);
    }
}

// A new plain item: the section's name, 24 empty values saved, the new id
// taken; an empty name is refused and nothing is sent.
TEST_F(BudgetYearClientTest, NewItem)
{
    client::TfBJItemProp_v2 f;
    f.open(-1, 1, 2, 11, true);
    EXPECT_EQ(f.edSection->text(), QStringLiteral("Расходы"));
    EXPECT_EQ(f.caption(), QStringLiteral("Статья, доходы"));
    f.applyRights(true, false);
    EXPECT_FALSE(f.save());
    EXPECT_EQ(boxes.value(0), QStringLiteral("Не выбрано наименование"));
    EXPECT_TRUE(server.lastCall(QStringLiteral("BJ_ItemEdit_v2")).isEmpty());
    f.edName->setText(QStringLiteral("Аренда"));
    ASSERT_TRUE(f.save());
    EXPECT_EQ(server.lastCall(QStringLiteral("BJ_ItemEdit_v2")),
        QStringLiteral("-1,11,Аренда,,,,false,false,false") + QString(u',').repeated(24));
    EXPECT_EQ(f.item, 77);
}

// The header editor: an existing budget shows its own year and saves it as
// 1 January to 31 December; a copy proposes the current year as a new budget;
// a blank name and year 0 are refused.
TEST_F(BudgetYearClientTest, HeaderYear)
{
    client::TBJTreeEdit_v2 d;
    d.business = 1;
    d.load(501, false);
    EXPECT_EQ(d.seYear->value(), 2024);
    EXPECT_EQ(d.budget, 501);
    ASSERT_TRUE(d.save());
    EXPECT_EQ(server.lastCall(QStringLiteral("BJ_ObjEdit_v2")),
        QStringLiteral("501,1,План,2024-01-01 00:00,2024-12-31 00:00"));

    client::TBJTreeEdit_v2 c;
    c.business = 1;
    c.load(501, true);
    EXPECT_EQ(c.seYear->value(), QDate::currentDate().year());
    EXPECT_EQ(c.edName->text(), QStringLiteral("План"));
    EXPECT_EQ(c.budget, -1);
    ASSERT_TRUE(c.save());
    EXPECT_EQ(c.budget, 77);

    c.edName->setText(QStringLiteral("   "));
    EXPECT_THROW(c.save(), client::SilentAbort);
    c.edName->setText(QStringLiteral("Новый"));
    c.seYear->setValue(0);
    EXPECT_THROW(c.save(), client::SilentAbort);
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Не введено название"), QStringLiteral("Не введен год")}));
}

} // namespace
} // namespace qrt::test
