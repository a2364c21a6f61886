/*
 * Checks BuildSafeSearch without a database: which requests it refuses and with what message, and
 * the PostgreSQL text and parameters it makes of the others. The fixture holds the model and the
 * allowed businesses; build() returns the statements for the found rows and for the tree, and
 * refusal() turns a FilterError into its text. Throughout, the bind at index n belongs to $n+1,
 * and $1 is the list of businesses, so the values of the request start at $2.
 */
#include "SearchSql.h"
#include "FilterModel.h"
#include "FltCondKinds.h"
#include "SearchRequest.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;
using namespace qrt::filter::test;

namespace {

class SafeForm : public ::testing::Test {
protected:
    SafeForm()
    {
        LoadTestModel(model);
        // Both numbers end up in one array parameter, "{"1","2"}", however many groups the request
        // has.
        options.businesses = {1, 2};
    }
    SafeSearch build(const SearchRequest& q) { return BuildSafeSearch(q, model, options); }
    SafeSearch build(const QList<SearchCond>& general) { return build(SearchRequest{general, {}, {}, {}, {}}); }
    // The refusal's text, empty when the request is built.
    QString refusal(const SearchRequest& q)
    {
        // Only FilterError counts as a refusal; any other exception leaves this method and fails
        // the test. An accepted request gives an empty text, which cannot equal an expected
        // refusal.
        try {
            build(q);
        } catch (const FilterError& e) {
            return e.message();
        }
        return {};
    }
    TTaskMasterClass model;
    SearchOptions options;
};

// The arguments stand in the order of SearchRequest's own parts, which are filled by position, so
// both orders have to change together.
SearchRequest req(QList<SearchCond> general = {}, QList<QList<SearchCond>> groups = {}, QList<SearchLevel> levels = {},
    QList<SearchAgg> aggs = {}, QList<NodeCond> node = {})
{
    return {general, groups, levels, aggs, node};
}

SearchCond cond(int rel, std::optional<int> prop, int code, const QString& par1 = {}, const QString& par2 = {})
{
    return {rel, prop, code, par1, par2};
}

// The conditions are identical and valid one by one, so a refusal of such a list can come from its
// length alone.
QList<SearchCond> conds(int n)
{
    return QList<SearchCond>(n, cond(RelOper, PropSum, CondGreater, "1"));
}

} // namespace

// Names in messages follow one scheme: a property of the operation is given by its description, a
// property elsewhere with its relation in front, as «Товар.Наименование», and a test on an object
// by the relation's name. In a list the message quotes the bad item, so "1;1.5" complains of 1.5.
TEST_F(SafeForm, RefusesWhatItCannotReadBeforeBuildingAnything)
{
    // One character past the limit. It is refused even as the second value of "not empty", a
    // condition that uses no value.
    const QString longText(kMaxValueLength + 1, QLatin1Char('x'));
    const std::optional<int> none;
    // Some less obvious cases: 3000000000 does not fit a 32-bit object number, "5;9" is not split
    // when the condition takes one value, and an empty group is refused even beside general
    // conditions. The limit on the whole counts general conditions once per group: 10 groups of 1
    // with 100 general ones make 10 × (1 + 100) = 1010, above 1000.
    struct Case {
        SearchRequest request;
        const char* refusal;
    } cases[] = {
        {req({cond(99, none, CondEqual, "1")}), "Связь 99 не найдена в модели поиска"},
        {req({cond(RelOper, 999, CondEqual, "x")}), "Свойство 999 связи «Операция» не найдено в модели поиска"},
        {req({cond(RelOper, PropQty, CondContains, "1")}),
            "Условие «Суммы/Количество|штук»: вид условия 13 недопустим"},
        {req({cond(RelOper, PropComment, 21, "x")}), "Условие «Комментарий»: вид условия 21 недопустим"},
        {req({cond(RelOper, PropOther, CondEqual, "x")}), "Условие «Прочее»: вид условия 3 недопустим"},
        {req({cond(RelOper, PropChecked, CondEqual, "1")}), "Условие «Проверена»: вид условия 3 недопустим"},
        {req({cond(RelWare, PropWareName, CondInList, "a")}),
            "Условие «Товар.Наименование»: вид условия 19 недопустим"},
        {req({cond(RelBsn, none, CondNotEqual, "3")}), "Условие «Бизнес»: вид условия 4 недопустим"},
        {req({cond(RelOper, PropComment, CondNone, "x")}), "Условие «Комментарий»: введены не все данные"},
        {req({cond(RelOper, PropComment, CondEqual, "")}), "Условие «Комментарий»: введены не все данные"},
        {req({cond(RelOper, PropSum, CondBetween, "1", "")}), "Условие «Суммы/Сумма»: введены не все данные"},
        {req({cond(RelOper, PropQty, CondEqual, "12a")}),
            "Условие «Суммы/Количество|штук»: значение «12a» не является целым числом"},
        {req({cond(RelOper, PropQty, CondInList, "1;1.5")}),
            "Условие «Суммы/Количество|штук»: значение «1.5» не является целым числом"},
        {req({cond(RelOper, PropSum, CondEqual, "1.2.3")}),
            "Условие «Суммы/Сумма»: значение «1.2.3» не является числом"},
        {req({cond(RelOper, PropDate, CondEqual, "abc")}), "Условие «Дата»: значение «abc» не является датой"},
        {req({cond(RelOper, PropDate, CondBetween, "45292", "1e9")}),
            "Условие «Дата»: значение «1e9» не является датой"},
        {req({cond(RelOper, PropDate, CondLess, "99999999")}), "Условие «Дата»: значение «99999999» не является датой"},
        {req({cond(RelCa, none, CondInList, "5;x")}), "Условие «Контрагент»: значение «x» не является кодом объекта"},
        {req({cond(RelCa, none, CondEqual, "3000000000")}),
            "Условие «Контрагент»: значение «3000000000» не является кодом объекта"},
        {req({cond(RelCa, none, CondEqual, "5;9")}), "Условие «Контрагент»: значение «5;9» не является кодом объекта"},
        {req({cond(RelOper, PropComment, CondEqual, longText)}),
            "Условие «Комментарий»: значение длиннее 1000 символов"},
        {req({cond(RelOper, PropComment, CondNotEmpty, {}, longText)}),
            "Условие «Комментарий»: значение длиннее 1000 символов"},
        {req({cond(RelBsn, none, CondEqual, "3")}), "Внешний параметр «Бизнес» не поддерживается"},
        {req({cond(RelOper, none, CondEmpty)}), "Условие «Операция»: у этой связи проверяются только её свойства"},
        {req({cond(RelBsn, PropCaName, CondEqual, "3")}), "Свойство 21 связи «Бизнес» не найдено в модели поиска"},
        {req(), "Не заданы условия поиска\r\nВведены не все данные"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {{cond(RelOper, PropSum, CondLess, "5")}, {}}),
            "Не заданы условия поиска\r\nВведены не все данные"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {}, {{RelOper, PropDate, AggSum}}),
            "Итог «Дата»: для дат доступны только минимум, максимум и количество"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {}, {{RelOper, PropComment, AggAvg}}),
            "Итог «Комментарий»: сумма и среднее доступны только для чисел"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {}, {{RelOper, PropSum, 5}}),
            "Неизвестная функция итога: 5"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {{RelBsn, none}}),
            "По связи «Бизнес» нельзя группировать"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {{RelOper, none}}),
            "У связи «Операция» нет поля наименования для группировки"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {{RelOper, PropDate}}, {}, {{1, QVariant(1)}}),
            "Неверный уровень группировки: 1"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {{RelOper, PropDate}}, {},
             {{0, QVariant(QStringLiteral("x"))}}),
            "Значение уровня «Дата» не подходит к его типу"},
        {req({cond(RelOper, PropComment, CondContains, QStringLiteral("a") + QChar(0) + QStringLiteral("b"))}),
            "Условие «Комментарий»: значение содержит символ с кодом 0"},
        {req({cond(RelOper, PropSum, CondGreater, "1")}, {}, {{RelWare, PropWareQty}}),
            "По связи «Товар» нельзя группировать: у операции может быть несколько её строк"},
        // Bounds: the query grows with groups × conditions.
        {req(conds(101)), "Поиск слишком сложен: общих условий больше 100"},
        {req(conds(1), {conds(1), conds(101)}), "Поиск слишком сложен: условий в одной группе больше 100"},
        {req(conds(1), QList<QList<SearchCond>>(21, conds(1))), "Поиск слишком сложен: групп условий больше 20"},
        {req(conds(1), {}, QList<SearchLevel>(11, {RelOper, PropDate})),
            "Поиск слишком сложен: уровней группировки больше 10"},
        {req(conds(1), {}, {}, QList<SearchAgg>(11, {RelOper, PropSum, AggSum})),
            "Поиск слишком сложен: итогов больше 10"},
        {req(conds(100), QList<QList<SearchCond>>(10, conds(1))),
            "Поиск слишком сложен: условий во всех группах вместе с общими 1010, больше 1000. "
            "Уменьшите число групп или общих условий"},
    };
    // The expected text is printed on failure, as the cases have no names of their own.
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.request), QString::fromUtf8(c.refusal)) << c.refusal;
    // At the limit a text is taken, and so are the bounds themselves.
    EXPECT_EQ(
        refusal(req({cond(RelOper, PropComment, CondEqual, QString(kMaxValueLength, QLatin1Char('x')))})), QString());
    // Ten groups of 1 with 99 general conditions make 10 × (1 + 99) = 1000, exactly the limit, so
    // the comparison must let equality through.
    EXPECT_EQ(refusal(req(conds(99), QList<QList<SearchCond>>(10, conds(1)))), QString());
    EXPECT_EQ(refusal(req(conds(100))), QString());
}

// Every value has to turn up in binds and none in the statement. The conditions take $2 to $5 in
// the order given, while the business test stands last in WHERE and still uses $1.
TEST_F(SafeForm, ValuesAreParametersNeverText)
{
    const QString nasty = QStringLiteral("a'; DROP TABLE op_rows; -- */ \\ \"b");
    const SafeSearch s
        = build({cond(RelOper, PropComment, CondEqual, nasty), cond(RelCa, PropCaName, CondContains, "50%_"),
            cond(RelCa, std::nullopt, CondNotInList, " 3; 7 "), cond(RelOper, PropSum, CondGreater, "12,5")});
    // The join is there for the counterparty's name; the list test on the counterparty itself
    // reads T1."id_ca". Equality lowers both sides and treats a null comment as empty text, while
    // "contains" relies on ILIKE to ignore case.
    EXPECT_EQ(s.found.text,
        QStringLiteral("SELECT T1.\"ID_Oper\", T1.\"is_Mirr\", T1.\"id_OperWare\"\n"
                       "FROM \"op_rows\" T1\n"
                       "LEFT JOIN \"ref_ca\" T2 ON T1.\"id_ca\" = T2.\"id\"\n"
                       "WHERE lower(COALESCE(T1.\"op_comment\", '')) = lower($2::text)\n"
                       "  AND T2.\"name\" ILIKE $3::text ESCAPE '\\'\n"
                       "  AND T1.\"id_ca\" <> ALL($4::int4[])\n"
                       "  AND T1.\"op_sum\" > $5::numeric\n"
                       "  AND T1.\"id_business\" = ANY($1::int4[])"));
    // The count is asserted first because the lines below index into the list.
    ASSERT_EQ(s.found.binds.size(), 5);
    EXPECT_EQ(s.found.binds[0].text, QStringLiteral("{\"1\",\"2\"}"));
    EXPECT_EQ(s.found.binds[1].text, nasty);
    // Percent and underscore typed by the user are escaped with the backslash named in ESCAPE; the
    // outer two percent signs are the pattern's own.
    EXPECT_EQ(s.found.binds[2].text, QStringLiteral("%50\\%\\_%"));
    EXPECT_EQ(s.found.binds[3].pgType, QStringLiteral("int4[]"));
    // A list is one array parameter, its items trimmed, so the statement has the same text for any
    // number of items.
    EXPECT_EQ(s.found.binds[3].text, QStringLiteral("{\"3\",\"7\"}"));
    EXPECT_EQ(s.found.binds[4].text, QStringLiteral("12.5"));
    // No levels and no totals were asked for, so there is no tree statement.
    EXPECT_TRUE(s.tree.text.isEmpty());
}

// A date condition takes one of two forms: whole days are compared so that the full day counts, a
// value with a fraction as an exact moment. Conditions on goods lines are put into a subquery of
// their own.
TEST_F(SafeForm, DatesDetailRelationsAndIdentifiers)
{
    // Days of 2024-01-01 and 2024-01-31; a whole day as the upper bound.
    SafeSearch s = build({cond(RelOper, PropDate, CondBetween, "45292", "45322"),
        cond(RelOper, PropDate, CondInList, "45292;45293"), cond(RelWare, PropWareName, CondNotContains, "гвозд")});
    EXPECT_TRUE(
        s.found.text.contains(QStringLiteral("(T1.\"op_date\" >= $2::timestamp AND T1.\"op_date\" < $3::timestamp)")));
    // The upper day 45322 is moved to the start of the next one and compared with "<", so even the
    // last fraction of a second of 31 January is inside.
    EXPECT_EQ(s.found.binds[2].text, QStringLiteral("2024-02-01 00:00:00.000"));
    // The column is cut to its date here, otherwise an operation at 10:00 would not equal any day
    // of the list.
    EXPECT_TRUE(s.found.text.contains(QStringLiteral("T1.\"op_date\"::date = ANY($4::date[])")));
    EXPECT_EQ(s.found.binds[3].text, QStringLiteral("{\"2024-01-01\",\"2024-01-02\"}"));
    // The negation stands outside and the pattern test inside is positive: the operation must have
    // no line that contains the text.
    EXPECT_TRUE(s.found.text.contains(QStringLiteral("NOT EXISTS(SELECT 1 FROM \"op_ware\" T4 WHERE T1.\"ID_Oper\" = "
                                                     "T4.\"ID_Oper\" AND T4.\"ware_name\" ILIKE $5::text")));
    // A join would repeat the operation once per goods line.
    EXPECT_FALSE(s.found.text.contains(QStringLiteral("JOIN \"op_ware\"")));
    // A time of day keeps the column whole and the bound as typed.
    s = build(
        {cond(RelOper, PropDate, CondEqual, "45292,5"), cond(RelOper, PropDate, CondNotBetween, "45292", "45292.75")});
    EXPECT_TRUE(s.found.text.contains(QStringLiteral("T1.\"op_date\" = $2::timestamp")));
    EXPECT_TRUE(s.found.text.contains(QStringLiteral("NOT T1.\"op_date\" BETWEEN $3::timestamp AND $4::timestamp")));
    // 0.75 of a day is 18 hours. A point and a comma are both taken as the decimal sign.
    EXPECT_EQ(s.found.binds[3].text, QStringLiteral("2024-01-01 18:00:00.000"));
    // Names from the model are quoted whatever they hold.
    EXPECT_EQ(QuoteIdent(QStringLiteral("sch.t\"x")), QStringLiteral("\"sch\".\"t\"\"x\""));
    // The user's backslash is doubled so that it is matched as a character, then the percent sign
    // is added on the open side.
    EXPECT_EQ(LikePattern(CondBegins, QStringLiteral("a\\b")), QStringLiteral("a\\\\b%"));
    // A negative kind gives the pattern of its positive one; the NOT belongs to the condition
    // around it.
    EXPECT_EQ(LikePattern(CondNotEnds, QStringLiteral("z")), QStringLiteral("%z"));
}

// Covers how the two statements depend on each other: the tree embeds the found statement whole,
// so the parameter numbers inside it stay valid and both use the same binds.
TEST_F(SafeForm, GroupsUnionAndTheTreeJoinsWhatItNames)
{
    SearchRequest q;
    q.general = {cond(RelOper, PropSum, CondGreaterEq, "100")};
    q.groups = {{cond(RelCa, std::nullopt, CondEqual, "1")}, {cond(RelOper, PropComment, CondContains, "аванс")}};
    q.levels = {{RelCaGroup, std::nullopt}};
    q.aggs = {{RelOper, PropSum, AggAvg}, {RelCa2, PropCaInn, AggMax}};
    const SafeSearch s = build(q);
    // Splitting at the separator gives one query per group, in the order of q.groups; the size is
    // asserted before the parts are indexed.
    const QStringList queries = s.found.text.split(QStringLiteral("\nUNION\n"));
    ASSERT_EQ(queries.size(), 2);
    // Each group ends with the general conditions; one business parameter.
    EXPECT_TRUE(queries[0].endsWith(QStringLiteral("WHERE T1.\"id_ca\" = $2::int4\n  AND T1.\"op_sum\" >= $3::numeric\n"
                                                   "  AND T1.\"id_business\" = ANY($1::int4[])")));
    // The general condition is bound again for each group: the first query uses $2 and $3, the
    // second $4 and $5.
    EXPECT_TRUE(queries[1].contains(QStringLiteral("AND T1.\"op_sum\" >= $5::numeric")));
    EXPECT_EQ(s.tree.binds.size(), 5);
    // Joins follow from what the level and the totals name: T2 is needed as the parent of the
    // group T3, and T6 is the second counterparty, a separate join of the same table. The average
    // gets a companion count N0, the maximum none. A found row without id_OperWare stands for all
    // rows of its operation.
    EXPECT_EQ(s.tree.text,
        QStringLiteral("WITH found AS (\n") + s.found.text
            + QStringLiteral(
                "\n)\nSELECT T3.\"name\" AS \"L0\", AVG(T1.\"op_sum\") AS \"F0\", MAX(T6.\"inn\") AS \"F1\", "
                "COUNT(T1.\"op_sum\") AS \"N0\"\n"
                "FROM \"op_rows\" T1\n"
                "JOIN found F ON T1.\"ID_Oper\" = F.\"ID_Oper\" AND T1.\"is_Mirr\" = F.\"is_Mirr\" AND "
                "(F.\"id_OperWare\" IS NULL OR T1.\"id_OperWare\" = F.\"id_OperWare\")\n"
                "LEFT JOIN \"ref_ca\" T2 ON T1.\"id_ca\" = T2.\"id\"\n"
                "LEFT JOIN \"ref_ca_group\" T3 ON T2.\"id_group\" = T3.\"id\"\n"
                "LEFT JOIN \"ref_ca\" T6 ON T1.\"id_ca2\" = T6.\"id\"\n"
                "GROUP BY 1\nORDER BY 1"));
    // A detail relation's total is read apart over the node's operations:
    // joined, its rows would repeat the operation's own.
    q.aggs = {{RelOper, PropSum, AggSum}, {RelWare, PropWareQty, AggAvg}};
    const SafeSearch detail = build(q);
    EXPECT_FALSE(detail.tree.text.contains(QStringLiteral("JOIN \"op_ware\"")));
    // The operations of a node are collected with DISTINCT, so one with several rows in op_rows
    // still has its goods lines read once.
    EXPECT_TRUE(
        detail.tree.text.contains(QStringLiteral("(SELECT AVG(T4.\"qty\") FROM \"op_ware\" T4 WHERE T4.\"ID_Oper\" = "
                                                 "ANY(array_agg(DISTINCT T1.\"ID_Oper\"))) AS \"F1\"")));
    // A drill-down lists the node's rows instead of the tree.
    q.node = {{0, nullValue()}};
    const SafeSearch node = build(q);
    EXPECT_TRUE(node.tree.text.isEmpty());
    EXPECT_TRUE(node.found.text.contains(QStringLiteral("AND T3.\"name\" IS NULL")));
}
