// Reference-data members through the dispatcher against the real database:
// counterparties, goods and the group family (add, change, duplicate, right,
// delete of a non-empty group, moves), the kind switches, and the bulk
// creation of goods in one client transaction.

#include "RefDataMembers.h"
#include "MemberTestBase.h"

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// User 202 holds right 10 in businesses 101 and 102, user 203 right 10 nowhere.
// Business 101 holds one object of every group kind, each in a group of its kind.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name, num) VALUES (101, 'Бизнес 1', '001'), (102, 'Бизнес 2', '002');
INSERT INTO users (id_user, login, password, id_uadm) VALUES
    (202, 'user', crypt('Пароль-2', gen_salt('bf')), false),
    (203, 'guest', crypt('Пароль-3', gen_salt('bf')), false);
INSERT INTO user_group (id_group, name) VALUES (301, 'Справочники'), (302, 'Гости');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 202), (302, 203);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10), (302, 101, 1);
INSERT INTO measure (id_measure, name, shortname) VALUES (401, 'Штука', 'шт');
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (501, 101, 'Поставщики');
INSERT INTO contragent (id_contragent, id_business, id_cagroup, name) VALUES (601, 101, 501, 'Альфа');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (701, 101, 'Крепеж'), (702, 101, 'Пустая');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (801, 701, 'Болт', 401);
INSERT INTO acc_group (id_acc_group, id_business, name) VALUES (901, 101, 'Банки');
INSERT INTO acc (id_acc, id_business, name, id_acc_group) VALUES (911, 101, 'Расчетный', 901);
INSERT INTO repr_group (id_repr_group, id_business, name) VALUES (902, 101, 'Оптовики');
INSERT INTO repr (id_repr, id_contragent, id_business, name, id_repr_group) VALUES (912, 601, 101, 'Иванов', 902);
INSERT INTO manufact_group (id_manufact_group, id_business, name) VALUES (903, 101, 'Цеха');
INSERT INTO manufact (id_manufact, id_business, name, id_manufact_group) VALUES (913, 101, 'Цех 1', 903);
INSERT INTO warehouse_group (id_warehouse_group, id_business, name) VALUES (904, 101, 'Склады');
INSERT INTO warehouse (id_warehouse, id_business, name, id_warehouse_group) VALUES (914, 101, 'Основной', 904);
)sql";

// One group kind: its ObjID, its group table, the object of the fixture and its table.
struct GroupKindCase {
    // Sent as the first argument of the xxx_ members. Kinds 0 to 3 exist;
    // UnknownGroupKindRunsNothing covers values outside them.
    int objId;
    const char* groupTable;
    const char* groupId;
    int group; // the fixture's group, holding the object
    const char* objectTable;
    const char* objectId;
    // The column of objectTable that refers to the group. It is Null while the object belongs to
    // no group.
    const char* objectGroup;
    int object;
};

// The ids repeat those in kFixture. A new row needs a group there with its object inside, or the
// refusal to delete a group that is not empty cannot be checked.
const GroupKindCase kGroupKinds[] = {
    {0, "acc_group", "id_acc_group", 901, "acc", "id_acc", "id_acc_group", 911},
    {1, "repr_group", "id_repr_group", 902, "repr", "id_repr", "id_repr_group", 912},
    {2, "manufact_group", "id_manufact_group", 903, "manufact", "id_manufact", "id_manufact_group", 913},
    {3, "warehouse_group", "id_warehouse_group", 904, "warehouse", "id_warehouse", "id_warehouse_group", 914},
};

class RefDataMembersTest : public MemberTestBase {
protected:
    RefDataMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        if (!ready())
            return;
        // Needed before the first call, because the tests reach the members only by name. It runs
        // for every test, so repeated registration in one process has to be harmless.
        registerRefDataMembers();
    }

    // Hides the base method to supply defaults: user 202, who holds right 10. A later call with
    // other arguments switches the user within a test.
    void login(const char* user = "user", const char* password = "Пароль-2") { MemberTestBase::login(user, password); }

    // The first column of the first row as text ("<null>", "<none>").
    std::string value(const std::string& sql)
    {
        PGresult* r = exec(sql.c_str());
        std::string v = PQntuples(r) == 0 ? "<none>" : PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
        PQclear(r);
        return v;
    }
};

const QVariant kNull = nullValue();

// Writes answer with their member's failure value and a log line; the
// database decides rights and names (letter case ignored, per business).
TEST_F(RefDataMembersTest, CounterpartyWritesAnswerTheirCodes)
{
    login();
    struct Case {
        const char* member;
        QVariantList args;
        // 0 stands for a new id, checked as greater than 0; other values are compared exactly.
        int result;
        const char* logged; // part of the log line, or "" for none
    };
    // The order matters, since later cases build on earlier ones. "ПОКУПАТЕЛИ" clashes with the
    // group just added, and "альфа-2" is free for 601 only because it is that counterparty's own
    // new name, while "БЕТА" belongs to another one.
    const Case cases[] = {
        {"CAGroup_Add", {101, "Покупатели", false}, 0, ""},
        {"CAGroup_Add", {101, "ПОКУПАТЕЛИ", false}, -1, "CA_CAGroup_Add Группа с таким названием уже существует"},
        {"CAGroup_Add", {102, "Покупатели", true}, 0, ""},
        {"ContrAgentAdd", {"Бета", 101, 501, false, kNull, kNull, kNull, false}, 0, ""},
        {"ContrAgentAdd", {"Бета", 102, -1, false, kNull, kNull, kNull, false}, 0, ""},
        {"ContrAgentEdit", {601, "Альфа-2", 101, 501, true, false, kNull, "Адрес", kNull, false}, 1, ""},
        {"UN_Check_CA_ContrAgent", {101, "альфа-2", 601}, 1, ""},
        {"UN_Check_CA_ContrAgent", {101, "БЕТА", 601}, -1, ""},
        {"CAGroup_Del", {501}, -1, "CA_CAGroup_Del В группе есть контрагенты, удаление невозможно"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so log() holds the lines of this call only.
        entries.clear();
        const int r = callInt(c.member, c.args);
        if (c.result == 0)
            EXPECT_GT(r, 0) << c.member << ' ' << log().toStdString();
        else
            EXPECT_EQ(r, c.result) << c.member << ' ' << log().toStdString();
        if (*c.logged)
            EXPECT_TRUE(log().contains(QString::fromUtf8(c.logged))) << c.member << ": " << log().toStdString();
        else
            EXPECT_TRUE(entries.empty()) << c.member << ": " << log().toStdString();
    }
    // Refused counterparty writes raise the database's reason, so a card can show it.
    EXPECT_TRUE(
        errorOf("ContrAgentAdd", {"бета", 101, kNull, false, kNull, kNull, kNull, false}).contains("уже существует"));
    // -1 was accepted above as "no group"; -2 is a node that is not a group and is refused.
    EXPECT_TRUE(errorOf("ContrAgentAdd", {"Гамма", 101, -2, false, kNull, kNull, kNull, false})
                    .contains("не является группой"));
    // One in each business. The refused third attempt left no row.
    EXPECT_EQ(value("SELECT count(*) FROM contragent WHERE lower(name) = 'бета'"), "2");
    EXPECT_EQ(value("SELECT isown::text || addr FROM contragent WHERE id_contragent = 601"), "trueАдрес");

    // User 203 has right 1 but not right 10, so writes are refused.
    login("guest", "Пароль-3");
    EXPECT_TRUE(
        errorOf("ContrAgentAdd", {"Дельта", 101, kNull, false, kNull, kNull, kNull, false}).contains("нет прав"));
    EXPECT_TRUE(log().contains(u"нет прав")) << log().toStdString();
    // The same missing right is answered differently: ContrAgentAdd raises it, while CAGroup_Edit
    // returns -1.
    EXPECT_EQ(callInt("CAGroup_Edit", {501, "Чужие", false}), -1);
    EXPECT_EQ(value("SELECT name FROM ca_group WHERE id_cagroup = 501"), "Поставщики");
}

TEST_F(RefDataMembersTest, CounterpartyMovesAndDeletes)
{
    login();
    // Node -1 takes the counterparty out of its group, which is stored as Null. The other negative
    // nodes below are refused and leave the group at 501.
    EXPECT_EQ(callInt("ContrAgentSetGrp", {601, -1}), 1);
    EXPECT_EQ(value("SELECT id_cagroup FROM contragent WHERE id_contragent = 601"), "<null>");
    EXPECT_EQ(callInt("ContrAgentSetGrp", {601, 501}), 1);
    EXPECT_EQ(value("SELECT id_cagroup FROM contragent WHERE id_contragent = 601"), "501");
    for (int node : {-2, -3, -13})
        EXPECT_EQ(errorOf("ContrAgentSetGrp", {601, node}),
            "Ошибка при перенесении контрагента в другую группу. Выбранный узел не является группой");
    EXPECT_EQ(value("SELECT id_cagroup FROM contragent WHERE id_contragent = 601"), "501");

    // Representative 912 refers to counterparty 601, and 601 to group 501, so the deletions go
    // from the inside out. The group can be deleted only once it is empty.
    EXPECT_EQ(callInt("CAGroup_Del", {501}), -1);
    EXPECT_EQ(callInt("CA_ReprDel", {912}), 1);
    EXPECT_EQ(callInt("CA_ContrAgentDel", {601}), 1);
    EXPECT_EQ(callInt("CAGroup_Del", {501}), 1);
    EXPECT_EQ(value("SELECT count(*) FROM ca_group WHERE id_cagroup = 501"), "0");

    login("guest", "Пароль-3");
    EXPECT_TRUE(errorOf("CA_ReprDel", {912}).startsWith(u"Ошибка при удалении - "));
}

// CtgByID and WareAdd serve kind 0 only; WareEdit and the name check ignore the kind.
TEST_F(RefDataMembersTest, GoodsKindSwitches)
{
    login();
    // The name comes back through the third argument, which is read from last after the call.
    EXPECT_EQ(callInt("CtgByID", {0, 701, QVariant()}), 1);
    EXPECT_EQ(last[2].toString(), "Крепеж");
    // Both this call and the one with kind 1 answer -1, but only the wrong kind writes a log line;
    // a category that is not found is no error.
    EXPECT_EQ(callInt("CtgByID", {0, 799, QVariant()}), -1);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(callInt("CtgByID", {1, 701, QVariant()}), -1);
    EXPECT_EQ(log(), "PL_Ctg_GoodsGetProp Неверный параметр функции.");

    // The arguments from the name onwards, shared by the WareAdd calls, which put the kind and the
    // category in front.
    const QVariantList ware{"Гайка", kNull, kNull, false, 401, kNull, kNull, kNull, kNull, kNull, kNull};
    entries.clear();
    EXPECT_EQ(callInt("WareAdd", QVariantList{1, 701} + ware), -1);
    EXPECT_EQ(log(), "PL_GoodsAdd Неверный параметр функции.");
    // -1 alone could hide a row that was written, so the table is checked too.
    EXPECT_EQ(value("SELECT count(*) FROM goods WHERE name = 'Гайка'"), "0");

    const int id = callInt("WareAdd", QVariantList{0, 701} + ware);
    EXPECT_GT(id, 0);
    EXPECT_EQ(callInt("WareAdd", QVariantList{0, 701} + ware), -1); // the name is taken in the category
    // Kind 1, which WareAdd refused, makes no difference here. The name is taken in 701, free when
    // the goods' own id is given, and free in category 702.
    EXPECT_EQ(callInt("UN_Check_Ware", {1, 701, "гайка", kNull}), -1);
    EXPECT_EQ(callInt("UN_Check_Ware", {1, 701, "гайка", id}), 1);
    EXPECT_EQ(callInt("UN_Check_Ware", {1, 702, "гайка", kNull}), 1);
    EXPECT_EQ(callInt("WareEdit",
                  {1, id, 701, "Гайка М8", kNull, "4600001", false, 401, kNull, kNull, kNull, kNull, kNull, kNull}),
        1);
    EXPECT_EQ(
        value("SELECT name || ' ' || barcode FROM goods WHERE id_goods = " + std::to_string(id)), "Гайка М8 4600001");
    // Looks goods up by barcode and answers their id, here the one set by WareEdit just above, or
    // -1 when no goods have it.
    EXPECT_EQ(callInt("CheckGoods", {"4600001"}), id);
    EXPECT_EQ(callInt("CheckGoods", {"0000000"}), -1);

    login("guest", "Пароль-3");
    // mid(1) drops the old name from the shared list so that "Шайба" can take its place and the
    // other arguments keep their positions.
    EXPECT_EQ(callInt("WareAdd", QVariantList{0, 701, "Шайба"} + ware.mid(1)), -1);
    EXPECT_TRUE(log().contains(u"нет прав")) << log().toStdString();
}

TEST_F(RefDataMembersTest, CategoryTreeChanges)
{
    login();
    // A Null parent puts the category at the top of the business; the next call puts one below it.
    const int top = callInt("Ctg_GoodsAdd", {101, kNull, "Инструмент", kNull, false});
    ASSERT_GT(top, 0);
    const int child = callInt("Ctg_GoodsAdd", {101, top, "Ключи", kNull, false});
    ASSERT_GT(child, 0);
    EXPECT_EQ(callInt("Ctg_GoodsAdd", {101, top, "КЛЮЧИ", kNull, false}), -1);
    // Without an id the name counts as taken under this parent. With the id of the category that
    // bears it, the check passes, so an unchanged name can be saved again.
    EXPECT_EQ(callInt("UN_Check_Ctg_Ware", {0, 101, top, "ключи", kNull}), -1);
    EXPECT_EQ(callInt("UN_Check_Ctg_Ware", {0, 101, top, "ключи", child}), 1);
    // A category cannot move below itself, nor below a category holding goods.
    EXPECT_EQ(callInt("Ctg_GoodsEdit", {top, 101, child, "Инструмент", kNull, false}), -1);
    // 701 holds goods 801 and refuses a subcategory. 702 is empty and accepts it, which then makes
    // 702 impossible to delete until the child is gone.
    EXPECT_EQ(callInt("Ctg_GoodsEdit", {child, 101, 701, "Ключи", kNull, false}), -1);
    EXPECT_EQ(callInt("Ctg_GoodsEdit", {child, 101, 702, "Ключи", kNull, false}), 1);
    EXPECT_EQ(value("SELECT id_basectg_goods FROM ctg_goods WHERE id_ctg_goods = " + std::to_string(child)), "702");

    EXPECT_TRUE(errorOf("PL_Ctg_GoodsDel", {701}).startsWith(u"Ошибка при удалении - ")); // holds goods
    EXPECT_TRUE(errorOf("PL_Ctg_GoodsDel", {702}).startsWith(u"Ошибка при удалении - ")); // holds a category
    // The child has to go first; 702 was refused just before for holding it and is deleted right
    // after.
    EXPECT_EQ(callInt("PL_Ctg_GoodsDel", {child}), 1);
    EXPECT_EQ(callInt("PL_Ctg_GoodsDel", {702}), 1);
}

// The read members answer their own empty values when nothing is found.
TEST_F(RefDataMembersTest, ReadersAnswerTheirEmptyValues)
{
    login();
    // A recognisable start value for the by-reference arguments, so one that the member leaves
    // untouched cannot pass for an answer.
    const QVariant in = QStringLiteral("как было");
    struct Case {
        const char* member;
        QVariantList args;
        QVariant result;
        int out = -1; // a by-reference argument to check, or -1
        QVariant outValue = {};
    };
    // Ids ending in 99 do not exist in the fixture. What a member answers for them differs: an
    // empty text, Null, -1, or 1 with the answer in an argument, so a caller has to know the
    // member's own value. For goods 899, PL_WareMeasureGet returns 1 and sets its second argument
    // to Null.
    const Case cases[] = {
        {"CA_CAGroupGetProp", {501}, QStringLiteral("Поставщики")},
        {"CA_CAGroupGetProp", {599}, QString()},
        {"CA_CAGetProp", {601, in, in}, QVariant(), 1, QStringLiteral("Альфа")},
        {"CA_CAGetProp", {699, in, in}, QVariant(), 2, 0},
        {"GetFirstRepr", {601}, 912},
        {"GetFirstRepr", {699}, -1},
        {"GetWateCtg", {801}, QStringLiteral("Крепеж")},
        {"GetWateCtg", {899}, nullValue()},
        {"PL_UN_WareCtgGetProp", {799, 0}, QString()},
        {"UN_Sel_PL_GoodsCtg", {801}, 701},
        {"UN_Sel_PL_GoodsCtg", {899}, -1},
        {"PL_WareMeasureGet", {801, in, in}, 1, 2, QStringLiteral("шт")},
        {"PL_WareMeasureGet", {899, in, in}, 1, 1, nullValue()},
        {"PL_WareNameGet", {801, in, in}, 1, 1, QStringLiteral("Болт")},
        {"GetCASumm", {1, 601}, 0.0},
        {"PL_LastPrice", {801}, 0.0},
        {"PL_GetAccSum", {911, in}, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        const QVariant r = call(c.member, c.args);
        EXPECT_TRUE(sameValue(r, c.result))
            << c.member << ' ' << c.args.value(0).toInt() << ": " << debugText(r).toStdString();
        if (c.out >= 0) {
            EXPECT_TRUE(sameValue(last[c.out], c.outValue))
                << c.member << ' ' << c.args.value(0).toInt() << ": " << debugText(last[c.out]).toStdString();
        }
    }
    // Finding nothing is an ordinary answer for these members, so no case may have written to the
    // log.
    EXPECT_TRUE(entries.empty()) << log().toStdString();
}

// WareUnEdit adds on -1 (the new id) and changes otherwise (1); a failure
// raises behind its prefix.
TEST_F(RefDataMembersTest, WareUnEditAddsOrChanges)
{
    login();
    // The arguments after the name, shared by the add, the change and the failing add. The last
    // one, 12.5, is the price read back below.
    const QVariantList rest{kNull, kNull, false, 401, kNull, kNull, kNull, kNull, kNull, kNull, 12.5};
    const int id = callInt("WareUnEdit", QVariantList{-1, 701, "Шуруп"} + rest);
    ASSERT_GT(id, 0);
    EXPECT_EQ(value("SELECT price FROM goods WHERE id_goods = " + std::to_string(id)), "12.5");
    // The key decides: with the id from the first call the same member changes that row and
    // answers 1, not the id.
    EXPECT_EQ(callInt("WareUnEdit", QVariantList{id, 701, "Шуруп длинный"} + rest), 1);
    // "болт" clashes with the fixture's "Болт" in category 701. WareAdd answers such a clash with
    // -1, but this member raises it.
    EXPECT_EQ(errorOf("WareUnEdit", QVariantList{-1, 701, "болт"} + rest),
        "Ошибка при создании - Товар с таким названием уже есть в этой категории");
}

// The bulk creation of goods: one client transaction; a failed line and a
// rollback leave nothing of the run, a commit keeps every line.
TEST_F(RefDataMembersTest, BulkGoodsCreationIsAllOrNothing)
{
    login();
    // Only the name and the measure vary between lines, and an unknown measure serves as the line
    // that fails.
    const auto add = [this](const char* name, QVariant measure) {
        return callInt(
            "WareAdd", {0, 701, name, kNull, kNull, false, measure, kNull, kNull, kNull, kNull, kNull, kNull});
    };
    call("BeginTruns");
    EXPECT_GT(add("Винт 1", 401), 0);
    EXPECT_GT(add("Винт 2", 401), 0);
    // The failure comes back as a value and not as an exception, so a run can note the line and go
    // on.
    EXPECT_EQ(add("Винт 3", 499), -1); // no such measure
    EXPECT_GT(add("Винт 4", 401), 0); // the transaction survives the failed line
    call("RollbackTrans");
    // Three lines had succeeded before the rollback, and none of them may remain.
    EXPECT_EQ(value("SELECT count(*) FROM goods WHERE name LIKE 'Винт%'"), "0");

    // The second run reuses names from the first. They would be refused as taken had the rollback
    // left them behind.
    call("BeginTruns");
    EXPECT_GT(add("Винт 1", 401), 0);
    EXPECT_GT(add("Винт 2", 401), 0);
    call("CommitTrans");
    EXPECT_EQ(value("SELECT string_agg(name, ',' ORDER BY name) FROM goods WHERE name LIKE 'Винт%'"), "Винт 1,Винт 2");
}

// The group family over its four kinds: ObjID chooses the functions.
TEST_F(RefDataMembersTest, GroupFamilyForEveryKind)
{
    login();
    for (const GroupKindCase& k : kGroupKinds) {
        // Adds the group table to each failure message in this pass, since the same lines run for
        // four kinds.
        SCOPED_TRACE(k.groupTable);
        // Reads the group of the fixture's object; it is run again after each move below.
        const std::string objectGroup = std::string("SELECT ") + k.objectGroup + " FROM " + k.objectTable + " WHERE "
            + k.objectId + " = " + std::to_string(k.object);
        const int id = callInt("xxx_Group_Add_v2", {k.objId, 101, "Новая", true});
        ASSERT_GT(id, 0) << log().toStdString();
        // The common end of the queries on the new group, to which each check adds its own column
        // list.
        const std::string row
            = std::string(" FROM ") + k.groupTable + " WHERE " + k.groupId + " = " + std::to_string(id);
        // A group added without a parent has a Null pid, shown here as "top".
        EXPECT_EQ(value("SELECT coalesce(pid::text, 'top') || ' ' || showinroot::text" + row), "top true");
        // The name is taken in business 101 whatever its letter case, free for the group that
        // bears it, and free in business 102.
        EXPECT_EQ(callInt("xxx_Group_Check_v2", {k.objId, 101, "НОВАЯ", kNull}), -1);
        EXPECT_EQ(callInt("xxx_Group_Check_v2", {k.objId, 101, "новая", id}), 1);
        EXPECT_EQ(callInt("xxx_Group_Check_v2", {k.objId, 102, "Новая", kNull}), 1);
        EXPECT_EQ(
            errorOf("xxx_Group_Add_v2", {k.objId, 101, "новая", false}), "Группа с таким названием уже существует");
        EXPECT_EQ(callInt("xxx_Group_Edit_v2", {k.objId, id, "Переименованная", false}), 1);
        EXPECT_EQ(value("SELECT name || ' ' || showinroot::text" + row), "Переименованная false");

        // The object goes into the new group, then out of any group, and a refused node then has
        // to leave it there.
        EXPECT_EQ(callInt("xxx_SetGrp", {k.objId, k.object, id}), 1);
        EXPECT_EQ(value(objectGroup), std::to_string(id));
        EXPECT_EQ(callInt("xxx_SetGrp", {k.objId, k.object, -1}), 1);
        EXPECT_EQ(value(objectGroup), "<null>");
        EXPECT_EQ(errorOf("xxx_SetGrp", {k.objId, k.object, -2}), "Выбранный узел не является группой");
        EXPECT_EQ(value(objectGroup), "<null>");
        // Puts the object back. The fixture's group is then not empty, as the refused deletion
        // below needs, and the new group is empty, so it can be deleted.
        EXPECT_EQ(callInt("xxx_SetGrp", {k.objId, k.object, k.group}), 1);

        EXPECT_EQ(errorOf("xxx_Group_Del_v2", {k.objId, k.group}), "Группа не пуста, удаление невозможно");
        // The refusal has to leave the group in place, so its row is counted as well.
        EXPECT_EQ(value(std::string("SELECT count(*) FROM ") + k.groupTable + " WHERE " + k.groupId + " = "
                      + std::to_string(k.group)),
            "1");
        EXPECT_EQ(callInt("xxx_Group_Del_v2", {k.objId, id}), 1);
        EXPECT_EQ(value("SELECT count(*)" + row), "0");
    }

    login("guest", "Пароль-3");
    for (const GroupKindCase& k : kGroupKinds) {
        SCOPED_TRACE(k.groupTable);
        // The guest is refused adding, moving and deleting for every kind, so the right is checked
        // whichever functions ObjID selects.
        EXPECT_TRUE(errorOf("xxx_Group_Add_v2", {k.objId, 101, "Чужая", false}).contains(u"нет прав"));
        EXPECT_TRUE(errorOf("xxx_SetGrp", {k.objId, k.object, -1}).contains(u"нет прав"));
        EXPECT_TRUE(errorOf("xxx_Group_Del_v2", {k.objId, k.group}).contains(u"нет прав"));
    }
}

TEST_F(RefDataMembersTest, AccountGroupsNestByPid)
{
    login();
    // The fifth argument is the parent group. Calls that leave it out create the group at the top.
    const int child = callInt("xxx_Group_Add_v2", {0, 101, "Рублевые", false, 901});
    ASSERT_GT(child, 0);
    EXPECT_EQ(value("SELECT pid FROM acc_group WHERE id_acc_group = " + std::to_string(child)), "901");
    // The same name under another parent is free; the parent may not become its own child.
    EXPECT_EQ(callInt("xxx_Group_Check_v2", {0, 101, "рублевые", kNull, 901}), -1);
    // This second "Рублевые" lies at the top and causes the clash further down, when the child is
    // moved there under the same name.
    EXPECT_GT(callInt("xxx_Group_Add_v2", {0, 101, "Рублевые", false}), 0);
    // 901 is the parent of child, so this move would close a circle in the tree.
    EXPECT_EQ(
        errorOf("xxx_Group_Edit_v2", {0, 901, "Банки", false, child}), "Нельзя перенести группу внутрь нее самой");
    EXPECT_EQ(errorOf("xxx_Group_Edit_v2", {0, child, "Рублевые", false, -1}),
        "Группа с таким названием уже существует"); // taken at the top
    // With a new name the move to the top succeeds, and parent -1 is stored as a Null pid.
    EXPECT_EQ(callInt("xxx_Group_Edit_v2", {0, child, "Рублевые счета", false, -1}), 1);
    EXPECT_EQ(value("SELECT pid FROM acc_group WHERE id_acc_group = " + std::to_string(child)), "<null>");
}

// An unknown group kind runs nothing: -1 for the check, an error for the others.
TEST_F(RefDataMembersTest, UnknownGroupKindRunsNothing)
{
    login();
    // The check reports through its result and the log, so the log line is compared; the calls
    // below raise the same text without the member's name in front.
    EXPECT_EQ(callInt("xxx_Group_Check_v2", {7, 101, "Новая", kNull}), -1);
    EXPECT_EQ(log(), "xxx_Group_Check_v2 Неверный параметр функции.");
    // 4 is the first value above the known kinds and -1, used for the change, the first below
    // them.
    EXPECT_EQ(errorOf("xxx_Group_Add_v2", {4, 101, "Новая", false}), "Неверный параметр функции.");
    EXPECT_EQ(errorOf("xxx_Group_Edit_v2", {-1, 901, "Новая", false}), "Неверный параметр функции.");
    EXPECT_EQ(errorOf("xxx_Group_Del_v2", {4, 901}), "Неверный параметр функции.");
    EXPECT_EQ(errorOf("xxx_SetGrp", {4, 911, -1}), "Неверный параметр функции.");
    // Still only the fixture's group, and account 911 still in it: a refused kind must not fall
    // through to the account functions.
    EXPECT_EQ(value("SELECT count(*) FROM acc_group"), "1");
    EXPECT_EQ(value("SELECT id_acc_group FROM acc WHERE id_acc = 911"), "901");
}

TEST_F(RefDataMembersTest, AccountsWarehousesAndUnitsAddChangeDelete)
{
    login();
    // -1 adds and answers the new id; an existing id changes the row and answers 1. WH_Edit and
    // MN_Edit follow the same rule.
    const int acc = callInt("Acc_Edit",
        {-1, "Валютный", "Банк", 101, "40702", "30101", "0123456789", "044525225", false, false, 901, false});
    ASSERT_GT(acc, 0) << log().toStdString();
    // The leading zeros have to survive, so these numbers travel and are stored as text.
    EXPECT_EQ(value("SELECT inn || ' ' || bik FROM acc WHERE id_acc = " + std::to_string(acc)), "0123456789 044525225");
    // Group -1 takes the account out of group 901. The new name is the one that the next call
    // tries to use again in other letter case.
    EXPECT_EQ(
        callInt("Acc_Edit", {acc, "Валютный 2", "Банк", 101, kNull, kNull, kNull, kNull, false, false, -1, false}), 1);
    EXPECT_EQ(
        callInt("Acc_Edit", {-1, "валютный 2", "Банк", 101, kNull, kNull, kNull, kNull, false, false, kNull, false}),
        -1); // the name is taken in the business
    const int wh = callInt("WH_Edit", {-1, "Дальний", 101, "Адрес", false, false, 904, false});
    ASSERT_GT(wh, 0) << log().toStdString();
    EXPECT_EQ(callInt("WH_Edit", {wh, "Дальний", 101, "Адрес", true, false, -1, false}), 1);
    const int mn = callInt("MN_Edit", {-1, "Цех 2", 101, kNull, false, false, kNull, false});
    ASSERT_GT(mn, 0) << log().toStdString();
    // The new records are deleted rather than the fixture's, as nothing else in the test refers to
    // them.
    EXPECT_EQ(callInt("Acc_Del", {acc}), 1);
    EXPECT_EQ(callInt("WH_Del", {wh}), 1);
    EXPECT_EQ(callInt("MN_Del", {mn}), 1);

    login("guest", "Пароль-3");
    // Without the right the change answers -1, while the deletions raise, and accounts have a
    // prefix of their own.
    EXPECT_EQ(callInt("WH_Edit", {-1, "Чужой", 101, kNull, false, false, kNull, false}), -1);
    EXPECT_TRUE(errorOf("WH_Del", {914}).startsWith(u"Ошибка при удалении - "));
    EXPECT_TRUE(errorOf("Acc_Del", {911}).startsWith(u"Ошибка при удалении счета - "));
}

} // namespace
