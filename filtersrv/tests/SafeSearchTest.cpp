// The two searches in the safe form against the real filter server: bad
// input refused with its reason before anything runs, hostile values found
// as themselves, the union of groups the same through the list and the
// tree, the row cap, the time-out and a statement that would write.

#include "MervixTestBase.h"

#include <QDate>

using namespace qrt;
using namespace qrt::filtersrv::test;
using qrt::filter::SearchRequest;

namespace {

// A date as the filter's values carry it: days since 30 December 1899.
QString day(int y, int m, int d)
{
    return QString::number(QDate(1899, 12, 30).daysTo(QDate(y, m, d)));
}

SearchRequest general(const QList<qrt::filter::SearchCond>& conds)
{
    SearchRequest r;
    r.general = conds;
    return r;
}

SearchRequest withGroups(const SearchRequest& r, int n)
{
    SearchRequest out = r;
    out.groups = QList<QList<qrt::filter::SearchCond>>(n, r.general);
    return out;
}

SearchRequest withLevel(const SearchRequest& r, int rel, std::optional<int> prop)
{
    SearchRequest out = r;
    out.levels = {{rel, prop}};
    return out;
}

// The goods lines: a detail relation and its sum.
constexpr int kLines = 11, kLineSum = 903;

class SafeSearchTest : public MervixTest {
protected:
    std::set<int> find(RpcConnection& c, const SearchRequest& r) { return found(search(c, r)); }
};

TEST_F(SafeSearchTest, BadInputIsRefusedWithItsReason)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    struct Case {
        const char* what;
        SearchRequest request;
        QVariant business;
        QString message; // a part of the refusal
    };
    const QList<Case> cases = {
        {"unknown relation", general({cond(77, std::nullopt, 3, "1")}), 101, "Связь 77 не найдена"},
        {"unknown property", general({cond(kRoot, 999, 3, "1")}), 101, "Свойство 999"},
        {"code the kind has not", general({cond(kRoot, kDate, 13, "1")}), 101, "вид условия 13 недопустим"},
        {"unknown code", general({cond(kRoot, kComment, 42, "x")}), 101, "недопустим"},
        {"unreadable number", general({cond(kRoot, kSum, 3, "12abc")}), 101, "не является числом"},
        {"unreadable date", general({cond(kRoot, kDate, 5, "вчера")}), 101, "не является датой"},
        {"unreadable id", general({cond(kCounterparty, std::nullopt, 19, "4101;x")}), 101, "кодом объекта"},
        {"text over 1000", general({cond(kRoot, kComment, 13, QString(1001, u'я'))}), 101, "длиннее 1000"},
        {"business without the right", general({cond(kRoot, kComment, 13, "плата")}), 102,
            "Нет права на просмотр операций этого бизнеса"},
        {"no conditions", SearchRequest{}, 101, "Не заданы условия поиска"},
        {"character 0 in a value", general({cond(kRoot, kComment, 13, QString("a") + QChar(0) + "b")}), 101,
            "Условие «Комментарий»: значение содержит символ с кодом 0"},
        {"too many groups", withGroups(general({cond(kRoot, kComment, 13, "плата")}), 21), 101,
            "Поиск слишком сложен: групп условий больше 20"},
        {"groups × general conditions",
            withGroups(general(QList<qrt::filter::SearchCond>(60, cond(kRoot, kComment, 13, "плата"))), 20), 101,
            "Поиск слишком сложен: условий во всех группах вместе с общими 2400, больше 1000"},
        {"a goods line as a level", withLevel(general({cond(kRoot, kComment, 13, "плата")}), kLines, kLineSum), 101,
            "нельзя группировать: у операции может быть несколько её строк"},
    };
    for (const Case& k : cases) {
        const QString e = errorOf([&] { search(*c, k.request, "dsGetData2", k.business); });
        EXPECT_TRUE(e.contains(k.message)) << k.what << ": " << e.toStdString();
    }
    EXPECT_TRUE(errorOf([&] {
        read(*c, "dsGetData2", {{"@id_business", 101}, {"@Search", QByteArray("\xa1junk")}});
    }).contains("Неверный запрос поиска"));
    EXPECT_EQ(errorOf([&] {
        read(*c, "dsGetData2", {{"@id_business", 101}, {"@Search", "text"}});
    }),
        "Параметр @Search должен быть строкой байтов");
}

// Values reach the query only as bound parameters: quotes, semicolons,
// comment marks and backslashes are found as themselves; "%" and "_" typed
// in "Содержит" match only themselves.
TEST_F(SafeSearchTest, HostileValuesAreFoundAsThemselves)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    const std::set<int> brien{1003};
    for (const QString& v : {QString("Brien"), QString("O'Brien; --x */ \\y \"q\""), QString("'; DELETE FROM oper; --"),
             QString("*/"), QString("\\y")}) {
        const std::set<int> expected = v.startsWith("'; DELETE") ? std::set<int>{} : brien;
        EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, v)})), expected) << v.toStdString();
    }
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 3, "o'brien; --x */ \\y \"q\"")})), brien); // letter case ignored
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, "100%")})), std::set<int>({1001}));
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, "%")})), std::set<int>({1001}));
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, "плата 100_")})), std::set<int>());
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), "5");
}

// General conditions with two groups give the union of the groups, each
// carrying the general conditions; the tree counts the same rows.
TEST_F(SafeSearchTest, GroupsAreAUnionTheSameThroughTheListAndTheTree)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    SearchRequest r = general({cond(kRoot, kDate, 9, day(2026, 1, 1), day(2026, 3, 31))});
    r.groups = {{cond(kCounterparty, std::nullopt, 3, "4101")}, {cond(kRoot, kComment, 13, "обычн")}};
    EXPECT_EQ(find(*c, r), std::set<int>({1001, 1002, 1003})); // not 1005 (May), not 1004 (business 102)

    // Without groups the general conditions alone; with the period only.
    EXPECT_EQ(find(*c, general({cond(kCounterparty, std::nullopt, 19, "4101;4102")})),
        std::set<int>({1001, 1002, 1003, 1005}));
    // A day without a time covers the whole day.
    EXPECT_EQ(find(*c, general({cond(kRoot, kDate, 9, day(2026, 3, 10), day(2026, 3, 10))})), std::set<int>({1003}));

    r.levels = {{kCounterparty, std::nullopt}};
    r.aggs = {{kRoot, kSum, qrt::filter::AggCount}, {kRoot, kSum, qrt::filter::AggSum}};
    const DataPacket tree = search(*c, r, "dsGetDataTree");
    ASSERT_EQ(tree.rows.size(), 2);
    EXPECT_EQ(tree.rows[0][0].toString(), "Альфа");
    EXPECT_EQ(tree.rows[0][tree.fieldIndex(u"F0")].toLongLong(), 2);
    EXPECT_DOUBLE_EQ(tree.rows[0][tree.fieldIndex(u"F1")].toDouble(), 400.0);
    EXPECT_EQ(tree.rows[1][0].toString(), "Бета");
    EXPECT_EQ(tree.rows[1][tree.fieldIndex(u"F0")].toLongLong(), 1);

    // A drill-down into the node "Бета" lists its rows.
    r.node = {{0, QVariant("Бета")}};
    EXPECT_EQ(find(*c, r), std::set<int>({1002}));
}

// A user limited to permits (the counterparty Альфа and the account Касса)
// finds, totals and picks only what his journal shows him.
TEST_F(SafeSearchTest, ALimitedUserFindsTotalsAndPicksOnlyWhatHeMaySee)
{
    PQclear(PQexec(conn, R"sql(
INSERT INTO users (id_user, login, password, lastname, firstname, isppp) VALUES
    (203, 'u3', crypt('Пароль', gen_salt('bf')), 'Сидоров', 'Сидор', true);
INSERT INTO user_group (id_group, name) VALUES (302, 'Допуски');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 203), (302, 203);
INSERT INTO acc (id_acc, id_business, name) VALUES (6101, 101, 'Касса'), (6102, 101, 'Сейф');
INSERT INTO permit (id_group, id_business, id_contragent) VALUES (302, 101, 4101);
INSERT INTO permit (id_group, id_business, id_acc) VALUES (302, 101, 6101);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, id_repr, id_acc, opcomment, priceoper) VALUES
    (1006, '2026-04-10 10:00', 0, 101, 5101, 6102, 'через сейф', 50),
    (1007, '2026-04-11 10:00', 0, 101, 5101, 6101, 'через кассу', 70);
)sql"));
    startServer();
    if (!server)
        return;
    auto all = connect("u1");
    auto limited = connect("u3");
    SearchRequest r = general({cond(kRoot, kDate, 9, day(2026, 1, 1), day(2026, 12, 31))});
    r.levels = {{kCounterparty, std::nullopt}};
    r.aggs = {{kRoot, kSum, qrt::filter::AggCount}, {kRoot, kSum, qrt::filter::AggSum}};
    // Counterparty, count, sum of each summary row.
    const auto summary = [&](RpcConnection& c) {
        QStringList out;
        const DataPacket p = search(c, r, "dsGetDataTree");
        for (const Row& row : p.rows)
            out << QString("%1 %2 %3").arg(row[0].toString(), row[1].toString(), row[2].toString());
        return out;
    };
    EXPECT_EQ(summary(*all), QStringList({"Альфа 4 520", "Бета 2 700"}));
    EXPECT_EQ(summary(*limited), QStringList({"Альфа 3 470"}));
    r.levels.clear();
    r.aggs.clear();
    EXPECT_EQ(find(*limited, r), std::set<int>({1001, 1003, 1007}));

    // The value picker: every kind of object he may see, and only those.
    const auto names = [&](RpcConnection& c, int kind) {
        QStringList out;
        const DataPacket p = read(c, "dsObj", {{"@id_Obj", kind}});
        for (const Row& row : p.rows)
            out << row[p.fieldIndex(u"Name")].toString();
        return out;
    };
    EXPECT_EQ(names(*all, 4), QStringList({"Касса", "Сейф"}));
    EXPECT_EQ(names(*limited, 2), QStringList({"Альфа"}));
    EXPECT_EQ(names(*limited, 3), QStringList({"Альфа"}));
    EXPECT_EQ(names(*limited, 4), QStringList({"Касса"}));
    EXPECT_EQ(limited->call("FLT_ObjGetProp", {2, 4102, nullValue()}).result.toInt(), 0);
    EXPECT_EQ(limited->call("FLT_ObjGetProp", {4, 6102, nullValue()}).result.toInt(), 0);
    EXPECT_EQ(limited->call("FLT_ObjGetProp", {4, 6101, nullValue()}).result.toInt(), 1);
}

TEST_F(SafeSearchTest, MoreRowsThanTheCapAreRefusedNeverCut)
{
    qrt::filtersrv::SearchLimits limits;
    limits.rowCap = 2;
    startServer(limits);
    if (!server)
        return;
    auto c = connect();
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, "плата")})), std::set<int>({1001, 1005}));
    EXPECT_EQ(errorOf([&] { search(*c, general({cond(kRoot, kSum, 12)})); }),
        "Найдено больше 2 строк. Уточните условия поиска");
}

// A relation whose view writes, or is slow, added to the model: the search
// runs read-only (nothing is written) and under its time-out.
TEST_F(SafeSearchTest, ASearchCannotWriteAndStopsAtItsTimeOut)
{
    PQclear(PQexec(conn, R"sql(
CREATE TABLE flt_probe_log (n integer);
CREATE FUNCTION flt_probe_write() RETURNS integer LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS
    $$BEGIN INSERT INTO flt_probe_log VALUES (1); RETURN 1; END$$;
CREATE FUNCTION flt_probe_slow() RETURNS integer LANGUAGE sql VOLATILE AS $$SELECT 1 FROM pg_sleep(0.8)$$;
CREATE VIEW flt_probe AS SELECT id_oper, flt_probe_write() AS w, flt_probe_slow() AS slow FROM oper;
GRANT SELECT ON flt_probe TO qrt_search;
INSERT INTO univ_obj (id_obj, id_univ, name, tablename, keyfield) VALUES (99, 1, 'Проба', 'flt_probe', 'id_oper');
INSERT INTO univ_rel (id_rel, id_univ, id_obj, id_relparent, relname, relfield, ord) VALUES (99, 1, 99, 1, 'Проба', 'id_oper', 99);
INSERT INTO univ_prop (id_prop, id_obj, fieldname, fieldtype, fielddescr, ord) VALUES
    (9901, 99, 'w', 'INT', 'Запись', 1), (9902, 99, 'slow', 'INT', 'Медленно', 2);
)sql"));
    qrt::filtersrv::SearchLimits limits;
    limits.timeoutSeconds = 1;
    startServer(limits);
    if (!server)
        return;
    auto c = connect();
    const QString writing = errorOf([&] { search(*c, general({cond(99, 9901, 3, "1")})); });
    EXPECT_NE(writing, "<no error>");
    EXPECT_EQ(scalar("SELECT count(*) FROM flt_probe_log"), "0");

    try {
        search(*c, general({cond(99, 9902, 3, "1")}));
        ADD_FAILURE() << "a slow search ran to its end";
    } catch (const RpcError& e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::DatabaseTimeout);
        EXPECT_EQ(e.message(), "Поиск прерван: он не уложился в 1 с. Уточните условия поиска");
    }
    // The connection serves on.
    EXPECT_EQ(find(*c, general({cond(kRoot, kComment, 13, "обычн")})), std::set<int>({1002}));
}

} // namespace
