// The filter server's login, its providers' declared lists and its filter
// storage: a filter saved in one transaction, read back through every
// provider, renamed, cleared and deleted; another user's filter refused.

#include "MervixTestBase.h"

using namespace qrt;
using namespace qrt::filtersrv::test;

namespace {

// Tests the server through real client connections, not by calling its classes. Tests that need a
// stored filter get it from saveFilter, and its exact contents (two conditions, one grouping
// level, one aggregate) are what the row counts in the tests rest on.
class FilterStorageTest : public MervixTest {
protected:
    // A filter of the connection's user: a general condition, one of group 0,
    // a grouping level and an aggregate, saved as the editor saves.
    int saveFilter(RpcConnection& c, const QString& name)
    {
        // The filter and its parts are written in one transaction, and the new id is used by the
        // later calls before the commit.
        c.call("BeginTrans");
        const int id = c.call("FLT_FilterAdd", {name, 1, 101}).result.toInt();
        EXPECT_GT(id, 0);
        EXPECT_GT(c.call("FLT_GroupAdd", {id, kCounterparty, 2, nullValue()}).result.toInt(), 0);
        EXPECT_GT(c.call("FLT_AggAdd", {id, kRoot, kSum, 0}).result.toInt(), 0);
        // The second value "лишнее" is surplus for code 13; the read-back test expects it to be
        // gone. The last argument puts the condition in group -1, the general one.
        EXPECT_GT(
            c.call("FLT_CondAdd2", {id, nullValue(), kComment, kRoot, 13, "плата", "лишнее", -1}).result.toInt(), 0);
        // This condition names object 2 and no property, reached through the counterparty
        // relation. Its value is a list of two ids joined by a semicolon, and it belongs to group
        // 0.
        EXPECT_GT(
            c.call("FLT_CondAdd2", {id, 2, nullValue(), kCounterparty, 19, "4101;4102", "", 0}).result.toInt(), 0);
        c.call("CommitTrans");
        return id;
    }
};

TEST_F(FilterStorageTest, LoginAsTheApplicationServerAndDeclaredLists)
{
    startServer();
    // When startServer leaves no server behind, the test ends here without checking anything, as
    // the other tests in this file do.
    if (!server)
        return;
    // This connection is not logged in yet, and the next two checks show that both a member and a
    // provider refuse it.
    auto c = connect("");
    EXPECT_EQ(errorOf([&] { c->call("FLT_FilterAdd", {"x", 1, 101}); }), "Вход в систему не выполнен");
    EXPECT_EQ(errorOf([&] { c->getRecords("dsFltList"); }), "Вход в систему не выполнен");
    // A wrong password is a result of 0, not an error, and the connection stays usable for the
    // next attempt.
    EXPECT_EQ(c->call("DoLogin", {"u1", "неверный"}).result.toInt(), 0);
    c->call("LC_SetBaseName", {"elsewhere"}); // accepted, not used
    // The login is given as "U1" while other tests use "u1", so this also checks that case does
    // not matter in the name.
    EXPECT_EQ(c->call("DoLogin", {"U1", "Пароль"}).result.toInt(), 1);

    // Every provider declares its list; the searches take "@Search".
    const QStringList names = c->getProviderNames();
    // Eleven names come from the catalogue rows and two are the searches. The test asks only that
    // they are contained, so a new provider does not break it.
    for (const char* p : {"dsGetObj", "dsGetUnivPropList", "dsOperExtDataNamez", "dsFltList", "dsFltProp", "dsCond",
             "dsCondList", "dsGrp", "dsAggs", "dsSQLStr", "dsObj", "dsGetData2", "dsGetDataTree"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(p))) << p;
    QStringList search;
    for (const ProviderParam& p : c->getParams("dsGetData2"))
        search << p.name;
    // Comparing whole lists checks the order too, which matters because the server reads the
    // search arguments by position.
    EXPECT_EQ(search, QStringList({"@RETURN_VALUE", "@id_user", "@id_business", "@Search"}));
    // The catalogue row declares three parameters; the return value makes four.
    EXPECT_EQ(c->getParams("dsObj").size(), 4);

    // The model: the root first.
    const DataPacket objs = read(*c, "dsGetObj", {{"@id_univ", 1}});
    // An ASSERT, not an EXPECT, because the next lines read the first row and would go out of
    // range on an empty packet.
    ASSERT_FALSE(objs.rows.isEmpty());
    EXPECT_TRUE(isNull(objs.rows[0][objs.fieldIndex(u"id_RelParent")]));
    EXPECT_EQ(objs.rows[0][objs.fieldIndex(u"TableName")].toString(), "flt_oper_row");
    const DataPacket props = read(*c, "dsGetUnivPropList", {{"@id_univ", 1}});
    // Only a lower bound, so the model may gain properties without a change here.
    EXPECT_GT(props.rows.size(), 45);
}

TEST_F(FilterStorageTest, SavedFilterReadsBackThroughEveryProvider)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    // The name is saved with spaces around it and read back below as "Плата", so trimming is
    // checked as well.
    const int id = saveFilter(*c, "  Плата  ");

    // The client sends user 999, yet the connection's own filter comes back: the value sent does
    // not choose whose filters are listed.
    const DataPacket list = read(*c, "dsFltList", {{"@id_User", 999}});
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0][list.fieldIndex(u"Name")].toString(), "Плата");
    EXPECT_EQ(list.rows[0][list.fieldIndex(u"BsnName")].toString(), "Бизнес 1");
    EXPECT_EQ(c->call("GetFilterName", {id}).result.toString(), "Плата");

    const DataPacket conds = read(*c, "dsCond", {{"@id_Filter", id}});
    ASSERT_EQ(conds.rows.size(), 2);
    // The general condition, number -1, is expected before the one of group 0, so the indexes
    // below rely on that order.
    EXPECT_EQ(conds.rows[0][conds.fieldIndex(u"CondNum")].toInt(), -1);
    EXPECT_TRUE(isNull(conds.rows[0][conds.fieldIndex(u"Par2")])); // kept only for codes 9 and 10
    EXPECT_EQ(conds.rows[1][conds.fieldIndex(u"id_Obj")].toInt(), 2);
    const DataPacket groups = read(*c, "dsCondList", {{"@id_Filter", id}});
    // One row per condition group: the filter has one condition in group -1 and one in group 0.
    ASSERT_EQ(groups.rows.size(), 2);
    EXPECT_EQ(groups.rows[0][0].toInt(), -1);
    EXPECT_EQ(groups.rows[1][0].toInt(), 0);
    EXPECT_EQ(read(*c, "dsGrp", {{"@id_Filter", id}}).rows.size(), 1);
    EXPECT_EQ(read(*c, "dsAggs", {{"@id_Filter", id}}).rows.size(), 1);

    // The root row with the business first, then one row per condition.
    const DataPacket sql = read(*c, "dsSQLStr", {{"@id_Filter", id}});
    ASSERT_EQ(sql.rows.size(), 3);
    EXPECT_EQ(sql.rows[0][sql.fieldIndex(u"id_business")].toInt(), 101);
    // The root row carries no condition, so its code is null; the conditions start at row 1.
    EXPECT_TRUE(isNull(sql.rows[0][sql.fieldIndex(u"CondCode")]));
    EXPECT_EQ(sql.rows[1][sql.fieldIndex(u"FieldName")].toString(), "opcomment");

    // A second save clears and writes again; the edit renames.
    c->call("BeginTrans");
    // Clearing empties the filter but keeps its id, which the edit after it uses again.
    EXPECT_EQ(c->call("FilterClear", {id}).result.toInt(), 0);
    EXPECT_EQ(c->call("FLT_FilterEdit", {id, "Другое", nullValue()}).result.toInt(), 0);
    c->call("CommitTrans");
    // The conditions are gone while the filter itself still answers with its new name.
    EXPECT_TRUE(read(*c, "dsCond", {{"@id_Filter", id}}).rows.isEmpty());
    const DataPacket prop = read(*c, "dsFltProp", {{"@id_Filter", id}});
    EXPECT_EQ(prop.rows[0][0].toString(), "Другое");
    // The edit passed a null business, and that replaced the 101 given at the first save.
    EXPECT_TRUE(isNull(prop.rows[0][1]));

    // Deletion reports 1, and the empty list after it confirms that no filter of this user is
    // left.
    EXPECT_EQ(c->call("FilterDel", {id}).result.toInt(), 1);
    EXPECT_TRUE(read(*c, "dsFltList", {}).rows.isEmpty());
}

TEST_F(FilterStorageTest, AFailedSaveLeavesNothing)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    // FLT_FilterAdd succeeds and only the condition after it is refused. The filter row must
    // therefore vanish through the rollback, not because it was never written.
    c->call("BeginTrans");
    const int id = c->call("FLT_FilterAdd", {"Новый", 1, 101}).result.toInt();
    EXPECT_EQ(errorOf([&] {
        c->call("FLT_CondAdd2", {id, nullValue(), kComment, kRoot, 5, "x", "", -1});
    }),
        "Вид условия 5 неприменим к этому параметру");
    // The client ends the failed transaction itself; the list is read only afterwards.
    c->call("RollbackTrans");
    EXPECT_TRUE(read(*c, "dsFltList", {}).rows.isEmpty());
}

// Each call names its refusal: members and providers that take a filter id
// refuse another user's filter as if it did not exist.
TEST_F(FilterStorageTest, AnotherUsersFilterIsRefusedEverywhere)
{
    startServer();
    if (!server)
        return;
    // Two connections with different logins are open together, so the filter of the first is
    // committed and present while the second is refused.
    auto a = connect("u1");
    const int id = saveFilter(*a, "Мой");
    auto b = connect("u2");
    const QString refused = "Фильтр не найден";
    EXPECT_EQ(errorOf([&] { b->call("GetFilterName", {id}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FilterDel", {id}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FilterClear", {id}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FLT_FilterEdit", {id, "Чужой", 101}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FLT_GroupAdd", {id, kRoot, nullValue(), kComment}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FLT_AggAdd", {id, kRoot, kSum, 0}); }), refused);
    EXPECT_EQ(errorOf([&] { b->call("FLT_CondAdd2", {id, nullValue(), kComment, kRoot, 3, "x", "", -1}); }), refused);
    // These six providers take a filter id. Each must fail with the same message as the members
    // do, not return an empty packet.
    for (const char* p : {"dsFltProp", "dsCond", "dsCondList", "dsGrp", "dsAggs", "dsSQLStr"})
        EXPECT_EQ(errorOf([&] { read(*b, p, {{"@id_Filter", id}}); }), refused) << p;
    // The list takes no filter id, so it does not refuse; it simply shows none of the other user's
    // filters.
    EXPECT_TRUE(read(*b, "dsFltList", {}).rows.isEmpty());
    // The owner still finds the filter under its old name, so the refused delete and rename
    // changed nothing.
    EXPECT_EQ(a->call("GetFilterName", {id}).result.toString(), "Мой");
}

TEST_F(FilterStorageTest, MembersCheckTheModelAndTheirValues)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    // A filter without a business is accepted, and it is made outside an explicit transaction. The
    // cases below all use its id or try to create another filter.
    const int id = c->call("FLT_FilterAdd", {"Ф", 1, nullValue()}).result.toInt();
    // what only labels a failure in the test output; message is compared in full.
    struct Case {
        const char* what;
        QString member;
        QVariantList args;
        QString message;
    };
    // One character over the limit of 1000 that the message names.
    const QString longText(1001, u'я');
    const QList<Case> cases = {
        {"unknown model", "FLT_FilterAdd", {"Ф", 7, 101}, "Неизвестная модель поиска: 7"},
        {"empty name", "FLT_FilterAdd", {"  ", 1, 101}, "Не введено название фильтра"},
        {"business without the right", "FLT_FilterAdd", {"Ф", 1, 102}, "Нет права на просмотр операций этого бизнеса"},
        {"unknown relation", "FLT_CondAdd2", {id, nullValue(), nullValue(), 77, 3, "1", "", -1},
            "Неизвестная связь модели поиска: 77"},
        {"property of another object", "FLT_CondAdd2", {id, nullValue(), kName, kRoot, 3, "x", "", -1},
            "Неизвестное свойство модели поиска: 201"},
        {"code of no kind", "FLT_CondAdd2", {id, nullValue(), kDate, kRoot, 13, "x", "", -1},
            "Вид условия 13 неприменим к этому параметру"},
        {"value over 1000", "FLT_CondAdd2", {id, nullValue(), kComment, kRoot, 3, longText, "", -1},
            "Значение условия длиннее 1000 символов"},
        {"sum of a date", "FLT_AggAdd", {id, kRoot, kDate, 0}, "Эта функция агрегата неприменима к свойству 1"},
        {"unknown aggregate", "FLT_AggAdd", {id, kRoot, kSum, 5}, "Неизвестная функция агрегата: 5"},
    };
    // All cases share one connection and one filter, so they also show that a refused call does
    // not spoil the calls after it.
    for (const Case& k : cases) {
        QVariantList args = k.args;
        EXPECT_EQ(errorOf([&] { c->call(k.member, args); }), k.message) << k.what;
    }
    // The first call must succeed for the second to prove anything: the same grouping level is
    // then refused as a duplicate.
    EXPECT_GT(c->call("FLT_GroupAdd", {id, kCounterparty, 2, nullValue()}).result.toInt(), 0);
    EXPECT_EQ(errorOf([&] {
        c->call("FLT_GroupAdd", {id, kCounterparty, 2, nullValue()});
    }),
        "Этот параметр уже выбран. Нельзя выбрать один и тот же параметр дважды");
}

TEST_F(FilterStorageTest, ObjectsOfAKindOnlyFromTheUsersBusinesses)
{
    startServer();
    if (!server)
        return;
    auto c = connect();
    // Read with the object kind alone and no name filter, so it shows every object of kind 2 this
    // user may pick.
    const DataPacket all = read(*c, "dsObj", {{"@id_Obj", 2}});
    QStringList names;
    for (const Row& r : all.rows)
        names << r[all.fieldIndex(u"Name")].toString();
    // The whole list is compared, so an object of another business, such as 4201 below, would fail
    // the test, as would a change of order.
    EXPECT_EQ(names, QStringList({"Альфа", "Бета"}));
    // "ЕТ" finds only "Бета": the match is made inside the name and ignores case, for Cyrillic
    // letters too.
    EXPECT_EQ(read(*c, "dsObj", {{"@id_Obj", 2}, {"@Name", "ЕТ"}}).rows.size(), 1);
    // The percent sign is taken literally. As a LIKE wildcard it would match both names and return
    // 2 rows.
    EXPECT_EQ(read(*c, "dsObj", {{"@id_Obj", 2}, {"@Name", "%"}}).rows.size(), 0);

    // The third argument goes in as null and comes back holding the object's name, so the answer
    // is read from the returned arguments, while the result only says whether the object was
    // found.
    const RpcCallResult found = c->call("FLT_ObjGetProp", {2, 4101, nullValue()});
    EXPECT_EQ(found.result.toInt(), 1);
    EXPECT_EQ(found.args.value(2).toString(), "Альфа");
    EXPECT_EQ(c->call("FLT_ObjGetProp", {2, 4201, nullValue()}).result.toInt(), 0); // another business
}

} // namespace
