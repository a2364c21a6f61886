// Reference objects that operations use: refused deletes name what uses them,
// the review of new objects, and relinking one object onto another.

#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Business 101 with two objects of every relink kind (the second of each
// unused unless said), business 102 with a warehouse. User 201 holds rights 5
// and 10 in 101 and 102; 202 right 10 alone. Operations use warehouse 2101,
// representative 5101, accounts 1101 and 1102 (a transfer between them),
// production unit 3101 and goods 6101; account 1101 has a permit, goods 6101
// and 6102 both have the measure "уп".
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'review'), (302, 'refs');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
VALUES (301, 101, 5), (301, 101, 10), (301, 102, 5), (301, 102, 10), (302, 101, 10);
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт'), (7003, 'Килограмм', 'кг');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES (7002, 'Упаковка', 'уп', 7001, 10);
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад 1'), (2102, 101, 'Склад 2'),
    (2103, 101, 'Склад 3'), (2201, 102, 'Чужой склад');
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк'), (1103, 101, 'Сейф');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (3101, 101, 'Цех 1'), (3102, 101, 'Цех 2');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары'), (6002, 101, 'Пустая');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES (6101, 6001, 'Гвозди', 7001),
    (6102, 6001, 'Гвозди 2', 7001), (6103, 6001, 'Цемент', 7003);
INSERT INTO goods_measure (id_goods, id_measure, koef) VALUES (6101, 7002, 10), (6102, 7002, 10);
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа'), (4102, 101, 'Бета');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа'),
    (5102, 4102, 101, 'Бета');
INSERT INTO ca_comment (id_repr, comment) VALUES (5101, 'звонить до обеда');
INSERT INTO permit (id_group, id_business, id_acc) VALUES (302, 101, 1101);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_warehouse, id_repr)
VALUES (9001, '2026-11-01', 1, 101, true, 2101, 5101), (9002, '2026-11-02', 1, 101, false, 2101, 5101);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_acc, id_acc_ext)
VALUES (9003, '2026-11-03', 2, 101, false, 1101, 1102);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_warehouse, id_manufact_ext)
VALUES (9004, '2026-11-04', 1, 101, false, 2101, 3101);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_acc, id_repr)
VALUES (9005, '2026-11-05', 2, 101, true, 1103, 5102);
INSERT INTO oper_ware (id_oper, id_goods, amountoper) VALUES (9001, 6101, 5), (9002, 6101, 2), (9002, 6102, 1);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class ReviewTest : public DatabaseTest {
protected:
    ReviewTest() { fixture = kFixture; }

    // Rows referring to an id of a table, over every foreign key the catalogue
    // knows for it: "table.column=count" for each one that still does.
    std::string referencesTo(const char* table, const std::string& id)
    {
        PGresult* keys = exec(R"(SELECT c.conrelid::regclass::text, a.attname
                                 FROM pg_constraint c
                                 JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey)
                                 WHERE c.contype = 'f' AND c.confrelid = $1::regclass ORDER BY 1, 2)",
            {table});
        std::string found;
        for (int i = 0; i < PQntuples(keys); ++i) {
            const std::string t = PQgetvalue(keys, i, 0), col = PQgetvalue(keys, i, 1);
            const std::string n
                = scalar(("SELECT count(*) FROM " + t + " WHERE " + col + " = $1::int").c_str(), {id.c_str()});
            if (n != "0")
                found += (found.empty() ? "" : ",") + t + "." + col + "=" + n;
        }
        PQclear(keys);
        return found;
    }
};

// A delete of an object in use is refused with a text that names what uses it;
// an unused one goes.
TEST_F(ReviewTest, RefusedDeletesNameWhatUsesTheObject)
{
    struct Case {
        const char* sql;
        const char* refusal; // nullptr: deleted
    };
    const Case cases[] = {
        {R"(SELECT "WH_Del"(2101))", "Склад используется, удаление невозможно: операции (3)"},
        {R"(SELECT "Acc_Del"(1102))", "Счет используется, удаление невозможно: операции (1)"},
        {R"(SELECT "MN_Del"(3101))", "Производство используется, удаление невозможно: операции (1)"},
        {R"(SELECT "PL_GoodsDel"(6101))", "Товар используется, удаление невозможно: строки товаров в операциях (2)"},
        {R"(SELECT "CA_ReprDel"(5101))", "Представитель используется, удаление невозможно: операции (2)"},
        {R"(SELECT "CA_ContrAgentDel"(4101))", "Контрагент используется, удаление невозможно: операции (2)"},
        {R"(SELECT "ADM_SetMeasureInfo"(NULL, 2, 7001))",
            "Единица измерения используется, удаление невозможно: единицы измерения (1), товары (2)"},
        {R"(SELECT "ADM_SetMeasureInfo"(NULL, 2, 7002))",
            "Единица измерения используется, удаление невозможно: единицы измерения товаров (2)"},
        {R"(SELECT "WH_Del"(2102))", nullptr},
        {R"(SELECT "MN_Del"(3102))", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(c.sql), c.refusal ? c.refusal : "") << c.sql;
    EXPECT_EQ(scalar("SELECT count(*) FROM warehouse WHERE id_warehouse IN (2101, 2102)"), "1");

    // A business whose own currency another business's operation uses.
    PQclear(exec("INSERT INTO currency (id_currency, id_bsn, name) VALUES (13, 102, 'Тенге')"));
    PQclear(exec("UPDATE oper SET id_currencyoper = 13 WHERE id_oper = 9005"));
    PQclear(exec("UPDATE users SET id_uadm = true WHERE id_user = 201"));
    EXPECT_EQ(
        failureOf(R"(SELECT "Bsn_DellAll"(102))"), "Бизнес не удалось стереть: его данные еще используются (операции)");
}

// Every table that refers to another has a caption for the texts above.
TEST_F(ReviewTest, EveryReferringTableHasACaption)
{
    EXPECT_EQ(scalar(R"(SELECT coalesce(string_agg(DISTINCT conrelid::regclass::text, ', '), '')
                        FROM pg_constraint WHERE contype = 'f' AND obj_description(conrelid, 'pg_class') IS NULL)"),
        "");
}

// Objects of every review kind wait in the list until approved or deleted;
// both need right 5 in the object's business.
TEST_F(ReviewTest, NewObjectsAreApprovedOrDeleted)
{
    for (const char* sql : {"UPDATE contragent SET unchecked = true WHERE id_contragent = 4102",
             "UPDATE acc SET unchecked = true WHERE id_acc = 1103",
             "UPDATE warehouse SET unchecked = true WHERE id_warehouse IN (2102, 2201)",
             "UPDATE repr SET unchecked = true WHERE id_repr = 5102",
             "UPDATE manufact SET unchecked = true WHERE id_manufact = 3102",
             "UPDATE goods SET unchecked = true WHERE id_goods = 6101",
             "UPDATE ctg_goods SET unchecked = true WHERE id_ctg_goods = 6002"})
        PQclear(exec(sql));
    const auto list = [&](const char* bsn) {
        return scalar(R"(SELECT string_agg(concat_ws('/', objid, objname, id, name, extinfo), '; ')
                         FROM "CH_NewObj"($1::int))",
            {bsn});
    };
    EXPECT_EQ(list("101"),
        "1/Контрагент/4102/Бета/Используется: представители (1); "
        "2/Счет/1103/Сейф/Используется: операции (1); "
        "4/Склад/2102/Склад 2/Не используется; "
        "5/Представитель/5102/Бета/Используется: операции (1); "
        "6/Производство/3102/Цех 2/Не используется; "
        "8/Товар/6101/Гвозди/Используется: единицы измерения товаров (1), "
        "строки товаров в операциях (2); "
        "12/Категория товаров/6002/Пустая/Не используется");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CH_NewObj"(-13))"), "8");

    EXPECT_EQ(scalar(R"(SELECT "CH_Checked"(2102, 4) + "CH_Checked"(6002, 12))"), "2");
    EXPECT_EQ(scalar(R"(SELECT "CH_Deleted"(3102, 6))"), "1");
    EXPECT_EQ(
        failureOf(R"(SELECT "CH_Deleted"(5102, 5))"), "Представитель используется, удаление невозможно: операции (1)");
    EXPECT_EQ(failureOf(R"(SELECT "CH_Checked"(2102, 3))"), "Неизвестный вид объекта: 3");
    EXPECT_EQ(failureOf(R"(SELECT "CH_Checked"(9999, 4))"), "Объект не найден");
    EXPECT_EQ(scalar(R"(SELECT string_agg(id::text, ',') FROM "CH_NewObj"(101))"), "4102,1103,5102,6101");

    actAs("202");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CH_NewObj"(101))"), "0");
    EXPECT_EQ(failureOf(R"(SELECT "CH_Checked"(1103, 2))"),
        "У вас нет прав на операцию \"Дополнительная функция 5\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(failureOf(R"(SELECT "CH_Deleted"(1103, 2))"),
        "У вас нет прав на операцию \"Дополнительная функция 5\" в бизнесе \"Бизнес 1\"");
}

// Each relink moves every reference from the old object to the new one (in
// that argument order) and removes the old object; no foreign key names the
// old id afterwards.
TEST_F(ReviewTest, RelinkMovesEveryReferenceToTheNewObject)
{
    struct Case {
        const char* member;
        const char* table;
        const char* oldId;
        const char* newId;
        const char* before; // references to the old object beforehand
    };
    const Case cases[] = {
        {"LNK_Warehouse", "warehouse", "2101", "2103", "oper.id_warehouse=3"},
        {"LNK_Acc", "acc", "1101", "1103", "oper.id_acc=1,permit.id_acc=1"},
        {"LNK_Manufact", "manufact", "3101", "3102", "oper.id_manufact_ext=1"},
        {"LNK_Repr", "repr", "5101", "5102", "ca_comment.id_repr=1,oper.id_repr=2"},
        {"LNK_Goods", "goods", "6102", "6101", "goods_measure.id_goods=1,oper_ware.id_goods=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(referencesTo(c.table, c.oldId), c.before) << c.member;
        EXPECT_EQ(
            scalar((std::string("SELECT \"") + c.member + "\"($1::int, $2::int)").c_str(), {c.oldId, c.newId}), "1")
            << c.member;
        EXPECT_EQ(referencesTo(c.table, c.oldId), "") << c.member;
        EXPECT_EQ(
            scalar(
                ("SELECT count(*) FROM " + std::string(c.table) + " WHERE " + "id_" + c.table + " = $1::int").c_str(),
                {c.oldId}),
            "0")
            << c.member;
        EXPECT_NE(referencesTo(c.table, c.newId), "") << c.member;
    }
    // The transfer between 1101 and 1102 now runs from 1103; the new goods
    // item kept one row per measure; the log names both objects.
    EXPECT_EQ(scalar("SELECT id_acc || '>' || id_acc_ext FROM oper WHERE id_oper = 9003"), "1103>1102");
    EXPECT_EQ(scalar("SELECT string_agg(id_goods || ':' || id_measure, ',') FROM goods_measure"), "6101:7002");
    EXPECT_EQ(scalar(R"(SELECT string_agg(concat_ws('/', objname, oldname, newname), '; ' ORDER BY id_relink)
                        FROM "View_Relink"())"),
        "Склад/Склад 1/Склад 3; Счет/Касса/Сейф; Производство/Цех 1/Цех 2; Представитель/Альфа/Бета; "
        "Товар/Гвозди 2/Гвозди");
}

// A relink is refused across businesses and kinds, onto itself, without right
// 5, between goods of different measures and where a row would name the new
// object twice; nothing changes then.
TEST_F(ReviewTest, RelinkRefusals)
{
    struct Case {
        const char* user;
        const char* sql;
        const char* refusal;
    };
    const Case cases[] = {
        {"201", R"(SELECT "LNK_Warehouse"(2101, 2201))", "Объект нельзя переназначить на объект другого бизнеса"},
        {"201", R"(SELECT "LNK_Acc"(1101, 2102))", "Новый объект не найден среди объектов того же вида"},
        {"201", R"(SELECT "LNK_Goods"(2101, 6101))", "Переназначаемый объект не найден"},
        {"201", R"(SELECT "LNK_Manufact"(3101, 3101))", "Объект нельзя переназначить на него самого"},
        {"202", R"(SELECT "LNK_Warehouse"(2101, 2102))",
            "У вас нет прав на операцию \"Дополнительная функция 5\" в бизнесе \"Бизнес 1\""},
        {"201", R"(SELECT "LNK_Goods"(6101, 6103))", "Товар нельзя переназначить на товар с другой единицей измерения"},
        {"201", R"(SELECT "LNK_Acc"(1101, 1102))", "Переназначение невозможно: операции ссылаются на оба объекта"},
    };
    for (const Case& c : cases) {
        actAs(c.user);
        EXPECT_EQ(failureOf(c.sql), c.refusal) << c.sql;
    }
    EXPECT_EQ(referencesTo("acc", "1101"), "oper.id_acc=1,permit.id_acc=1");
    EXPECT_EQ(referencesTo("warehouse", "2101"), "oper.id_warehouse=3");
    EXPECT_EQ(scalar("SELECT count(*) FROM obj_relink"), "0");
}

} // namespace
