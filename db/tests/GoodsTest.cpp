/*
 * Exercises the SQL functions of the goods catalogue: category and goods lists, name and bar code
 * checks, finders, measures and the copy between businesses. Each test sends SQL through the
 * inherited helpers and compares the answer with text worked out from the rows of kFixture, so
 * changing a fixture row shifts counts and lists in several tests at once. scalar reads one value,
 * list joins the rows with commas, and failure returns the error message of a refused statement.
 * The calls run as user 201, whom the fixture puts in the session setting, until a test switches
 * user.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Two businesses of user 201; a category tree with a blocked branch, goods (one
// blocked, two not yet reviewed) and measures derived from the piece.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2');
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10);
INSERT INTO measure (id_measure, name, shortname) VALUES (701, 'Штука', 'шт');
INSERT INTO measure (id_measure, name, shortname, id_basemeasure, koef) VALUES
    (702, 'Упаковка', 'уп', 701, 10), (703, 'Ящик', 'ящ', 701, 20);
INSERT INTO ctg_goods (id_ctg_goods, id_business, id_basectg_goods, name, disabled) VALUES
    (801, 101, NULL, 'Продукты', false), (802, 101, 801, 'Бакалея', false), (803, 101, 801, 'Напитки', true),
    (804, 101, NULL, 'Хозтовары', false), (805, 102, NULL, 'Сырье', false);
INSERT INTO goods (id_goods, id_ctg_goods, name, barcode, id_measure, disabled, unchecked) VALUES
    (901, 802, 'Сахар', '111', 701, false, false), (902, 802, 'Рис', NULL, 701, true, false),
    (903, 803, 'Вода', NULL, 701, false, true), (904, 804, 'Мыло 100%', NULL, 701, false, false),
    (905, 805, 'Лист', NULL, 701, false, true);
INSERT INTO goods_measure (id_goods, id_measure, koef) VALUES (901, 702, 12);
SELECT set_config('qrt.id_user', '201', false);
)sql";

class GoodsTest : public DatabaseTest {
protected:
    // GoogleTest builds a new object for each test and runs its constructor before SetUp, so the
    // SQL is already assigned when set-up begins.
    GoodsTest() { fixture = kFixture; }
};

// A NULL parent selects root categories and -1 the categories of every level; business -13 spans
// both businesses of the user. Other negative selectors tried here, parent -2 and business -5,
// give an empty list and no error.
TEST_F(GoodsTest, CategoryListSelectors)
{
    struct Case {
        const char* business;
        const char* parent;
        const char* disabled;
        // Rows are name:cnt:cldcnt, goods directly in the category and then its direct
        // sub-categories. Продукты is 0:2 because its goods all sit one level down; Бакалея is 2:0
        // because the blocked Рис counts too.
        const char* expected;
    };
    const Case cases[] = {
        {"101", nullptr, nullptr, "Продукты:0:2,Хозтовары:1:0"},
        {"101", "801", nullptr, "Бакалея:2:0,Напитки:1:0"},
        {"101", "801", "false", "Бакалея:2:0"},
        {"101", "-1", nullptr, "Продукты:0:2,Хозтовары:1:0,Бакалея:2:0,Напитки:1:0"},
        {"-13", nullptr, nullptr, "Продукты:0:2,Сырье:1:0,Хозтовары:1:0"},
        {"-13", "801", nullptr, "Бакалея:2:0,Напитки:1:0"},
        {"101", "-2", nullptr, ""},
        {"-5", nullptr, nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            list(R"(SELECT name || ':' || cnt || ':' || cldcnt FROM "PL_Ctg_GoodsGetList"($1::int, $2::int, $3::bool))",
                {c.business, c.parent, c.disabled}),
            c.expected)
            << c.business << " / " << (c.parent ? c.parent : "NULL");
    EXPECT_EQ(list(R"(SELECT name FROM "UN_Sel_PL_Ctg_GoodsBsn"(802))"), "Продукты,Бакалея");
    EXPECT_EQ(list(R"(SELECT parentname FROM "PL_Ctg_GoodsGetProp"(802))"), "Продукты");
}

// Category -13 selects the goods not yet reviewed, while business -13 again means both businesses.
// The disabled filter looks at the item's own flag only: Вода stays in the "false" list although
// its category 803 is blocked. Category 805 with business 101 gives nothing, since the category
// belongs to 102.
TEST_F(GoodsTest, GoodsListSelectors)
{
    struct Case {
        const char* category;
        const char* disabled;
        const char* business;
        const char* expected;
    };
    const Case cases[] = {
        {"802", nullptr, "101", "Рис,Сахар"},
        {"802", "false", "101", "Сахар"},
        {nullptr, nullptr, "101", "Вода,Мыло 100%,Рис,Сахар"},
        {"-13", nullptr, "101", "Вода"},
        {"-13", nullptr, "-13", "Вода,Лист"},
        {nullptr, "false", "-13", "Вода,Лист,Мыло 100%,Сахар"},
        {"-2", nullptr, "101", ""},
        {"805", nullptr, "101", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list(R"(SELECT name FROM "PL_GoodsGetList"($1::int, $2::bool, $3::int))",
                      {c.category, c.disabled, c.business}),
            c.expected)
            << (c.category ? c.category : "NULL") << " / " << c.business;
    EXPECT_EQ(list(R"(SELECT measurename || ':' || (lastupdated > 0) FROM "PL_GoodsGetProp"(901))"), "Штука:true");
}

// A business's whole list is read in Russian name order from the name index,
// with no sort, and in the same order as a sort gives.
TEST_F(GoodsTest, WholeListReadInRussianOrderFromTheIndex)
{
    PQclear(exec(R"(INSERT INTO goods (id_ctg_goods, name) VALUES (802, 'Apple'), (802, 'ёжик'), (804, 'Ель'),
        (804, 'яблоко'), (802, '10 гвоздей'), (804, '9 гвоздей'), (805, 'Юла'))"));
    const char* const sql = R"(SELECT name FROM "PL_GoodsGetList"(NULL, NULL, 101))";
    // Digits come first, then Cyrillic, then Latin. Digits compare as characters, so 10 precedes
    // 9, and ё sorts with е, which puts ёжик before Ель (ж before л). Юла is absent because
    // category 805 belongs to business 102.
    const char* const expected = "10 гвоздей,9 гвоздей,Вода,ёжик,Ель,Мыло 100%,Рис,Сахар,яблоко,Apple";
    // This only makes the planner avoid sorts where another plan exists; it does not forbid them.
    // Hence the plan itself is checked below as well as the order.
    PQclear(exec("SET enable_sort = off"));
    EXPECT_EQ(list(sql), expected);
    // The index name can appear in the plan only if the planner expands the function's body into
    // the query; a function run as a closed unit would show up as a bare function scan.
    EXPECT_NE(
        list(R"(EXPLAIN SELECT * FROM "PL_GoodsGetList"(NULL, NULL, 101))").find("goods_name_ru"), std::string::npos);
    // Sorting has to be allowed again before index scans are turned off, so that the second
    // reading gets its order from a sort.
    PQclear(exec("RESET enable_sort"));
    PQclear(exec("SET enable_indexscan = off"));
    EXPECT_EQ(list(sql), expected);
}

// The category tree stays a tree of one business; a category holding goods gets no
// sub-categories, and a category is deleted only when empty.
TEST_F(GoodsTest, CategoryTreeRules)
{
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsEdit"(801, 101, 802, 'Продукты', NULL, false))"),
        "Категорию нельзя вложить в нее саму или в ее подкатегорию");
    // A direct UPDATE bypasses the function and is still refused, with a different message: the
    // table guards against cycles by itself.
    EXPECT_EQ(failure("UPDATE ctg_goods SET id_basectg_goods = 802 WHERE id_ctg_goods = 801"),
        "Нельзя перенести группу внутрь нее самой");
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsAdd"(101, 802, 'Крупы', NULL, false))"),
        "В родительской категории есть товары, вложенная категория невозможна");
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsAdd"(102, 801, 'Крупы', NULL, false))"),
        "Родительская категория не найдена в этом бизнесе");
    // Names are compared without letter case, so this collides with the root category Хозтовары.
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsAdd"(101, NULL, 'хозТОВАРЫ', NULL, false))"),
        "Категория с таким названием уже существует");

    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsDel"(801))"), "В категории есть подкатегории, удаление невозможно");
    // Рис is blocked already, so now both goods of 802 are blocked; they must still prevent the
    // deletion.
    PQclear(exec("UPDATE goods SET disabled = true WHERE id_goods = 901"));
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsDel"(802))"),
        "В этой группе есть товар, удаление невозможно. Сначала удалите товары.");
    // Allowed because 801 holds only sub-categories and no goods of its own.
    const std::string id = scalar(R"(SELECT "PL_Ctg_GoodsAdd"(101, 801, 'Бытовая химия', 'Химия', false))");
    EXPECT_EQ(failure(R"(SELECT "PL_Ctg_GoodsAdd"(101, 801, 'Бытовая химия', NULL, false))"),
        "Категория с таким названием уже существует");
    PQclear(exec(R"(SELECT "PL_Ctg_GoodsDel"($1::int))", {id.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM ctg_goods WHERE id_ctg_goods = $1::int", {id.c_str()}), "0");

    // User 202 belongs to no group and so lacks right 10 in business 101.
    actAs("202");
    EXPECT_NE(
        failure(R"(SELECT "PL_Ctg_GoodsAdd"(101, NULL, 'Новая', NULL, false))").find("нет прав"), std::string::npos);
}

// A goods name is unique within its category, a bar code across categories; both are compared
// after trimming, and names without letter case.
TEST_F(GoodsTest, GoodsNamesAndBarCodes)
{
    EXPECT_EQ(failure(R"(SELECT "PL_GoodsAdd"(802, ' САХАР', NULL, NULL, false, 701))"),
        "Товар с таким названием уже есть в этой категории");
    // The name is free in 804, so the refusal comes from the bar code alone, which 901 in category
    // 802 already has.
    EXPECT_EQ(failure(R"(SELECT "PL_GoodsAdd"(804, 'Сахар', NULL, ' 111 ', false, 701))"),
        "Товар с таким штрих-кодом уже существует");
    EXPECT_NE(scalar(R"(SELECT "PL_GoodsAdd"(804, 'Сахар', NULL, '', false, 701))"), "");

    struct Case {
        const char* category;
        const char* name;
        const char* real;
        const char* rows;
    };
    // The third argument is the item being edited, which must not count as its own duplicate:
    // Сахар in 802 gives 1 row, but 0 once 901 is excluded.
    const Case cases[] = {{"802", "сахар", nullptr, "1"}, {"802", "сахар", "901", "0"}, {"805", "сахар", nullptr, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(
            scalar(R"(SELECT count(*) FROM "UN_Check_Ware_Goods"($1::int, $2, $3::int))", {c.category, c.name, c.real}),
            c.rows);
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_Ctg_Ware_Goods"(101, 801, 'бакалея', NULL))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_Ctg_Ware_Goods"(101, NULL, 'бакалея', NULL))"), "0");

    EXPECT_EQ(list(R"(SELECT id FROM "UNSel_PL_GoodsExists"('111'))"), "901");
    EXPECT_EQ(list(R"(SELECT id FROM "UNSel_PL_GoodsExists"(''))"), "");

    // One member adds (id -1: the new id) and changes (1) with the catalogue price.
    const std::string id = scalar(R"(SELECT "PL_GoodsUNEdit"(-1, 804, 'Щетка', NULL, '222', false, 701, NULL, NULL,
                                                            NULL, NULL, NULL, NULL, 15.5))");
    // The answer 1 is kept for a successful change, so an addition must return something else.
    EXPECT_NE(id, "1");
    EXPECT_EQ(scalar(R"(SELECT "PL_GoodsUNEdit"($1::int, 804, 'Щетка', NULL, '222', false, 701, NULL, NULL, NULL,
                                                NULL, NULL, NULL, 17))",
                  {id.c_str()}),
        "1");
    EXPECT_EQ(scalar("SELECT price FROM goods WHERE id_goods = $1::int", {id.c_str()}), "17");
}

// The finders take the fragment literally and ignore letter case.
TEST_F(GoodsTest, FindersMatchFragmentsLiterally)
{
    // As a LIKE wildcard, % would match every name; only the one that contains the character may
    // come back.
    EXPECT_EQ(list(R"(SELECT name FROM "UN_Find_PL_Goods"(101, NULL, '%'))"), "Мыло 100%");
    EXPECT_EQ(list(R"(SELECT name || '/' || catname FROM "UN_Find_PL_Goods"(-13, NULL, 'САХ'))"), "Сахар/Бакалея");
    // Without a fragment the whole subtree of 801 is listed, including the blocked Рис.
    EXPECT_EQ(list(R"(SELECT name FROM "UN_Find_PL_Goods"(101, 801, NULL))"), "Вода,Рис,Сахар");
    EXPECT_EQ(list(R"(SELECT name FROM "UN_Find_Ctg_Ware"(101, true, 'А'))"), "Бакалея,Напитки,Хозтовары");
    EXPECT_EQ(list(R"(SELECT name FROM "UN_Find_Ctg_Ware"(101, false, 'а'))"), "");
    // Unlike the finder above, this one leaves out the blocked Рис, yet keeps Вода, whose category
    // is blocked but which is not blocked itself.
    EXPECT_EQ(list(R"(SELECT name FROM "PL_Ctg_GetGoods"(801))"), "Вода,Сахар");
}

// A goods item counts in its own measure, the measures recorded for it (their Koef
// wins) and the measures derived from its own.
TEST_F(GoodsTest, MeasuresOfAGoodsItem)
{
    // Упаковка has the general factor 10, but 901 records 12 for it, so 12 is expected; Ящик has
    // no record for this item and keeps its 20.
    EXPECT_EQ(list(R"(SELECT shortname || ':' || koef || ':' || coalesce(id_basemeasure::text, '-')
                      FROM "PL_WareMeasureGetList"(901, NULL, NULL))"),
        "шт:1:-,уп:12:701,ящ:20:701");
    EXPECT_EQ(list(R"(SELECT shortname FROM "PL_WareMeasureGetList"(NULL, 5, NULL))"), "");
    EXPECT_EQ(list(R"(SELECT id_measure || '/' || shortname FROM "PL_WareMeasureGet"(901))"), "701/шт");
}

// Copying a catalogue keeps the tree, leaves bar codes behind and adds nothing the
// second time.
TEST_F(GoodsTest, CatalogueCopyIsRepeatable)
{
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(scalar(R"(SELECT "PL_Ctg_Goods_COPY"(101, 102, false))"), "1");
    // Сырье was in business 102 from the start; the other four are copies, the blocked Напитки
    // among them, each hanging under a parent of the same name.
    EXPECT_EQ(list(R"(SELECT c.name || '<' || coalesce(p.name, '-') FROM ctg_goods c
                      LEFT JOIN ctg_goods p ON p.id_ctg_goods = c.id_basectg_goods
                      WHERE c.id_business = 102 ORDER BY c.name)"),
        "Бакалея<Продукты,Напитки<Продукты,Продукты<-,Сырье<-,Хозтовары<-");
    // Four copied goods plus Лист make 5; a second run that added them again would give 9.
    // count(barcode) skips NULL, so 0 shows that the code of Сахар was not carried over.
    EXPECT_EQ(scalar(R"(SELECT count(*) || '/' || count(barcode) FROM "PL_GoodsGetList"(NULL, NULL, 102))"), "5/0");
}

} // namespace
