/*
 * Checks the stored functions for counterparties, their groups, representatives, comments and
 * contacts by calling them in SQL against a seeded database and comparing the returned rows or
 * error texts. The seed script ends by making user 201 the session user, so visibility and
 * authorship in the expected values are his until a test switches user. Parameters travel as text
 * and are cast in the SQL, with a null pointer standing for SQL NULL. Rows come back joined by
 * commas in the order the function returned them, so the list expectations also pin the sort
 * order. Tests change the seeded rows and run their steps in order, later expectations building on
 * earlier changes.
 */
#include "TestDatabase.h"

#include <string>
#include <vector>

using qrt::test::DatabaseTest;

namespace {

// Two businesses of user 201 (right 10 in both) and one foreign business; counterparties
// in and out of a group, one blocked, one own; representatives with and without one.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2'), (103, 'Чужой');
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 10), (301, 102, 10);
INSERT INTO ca_group (id_cagroup, id_business, name) VALUES (401, 101, 'Группа'), (402, 101, 'Пустая');
INSERT INTO contragent (id_contragent, id_business, id_cagroup, name, disabled, isown) VALUES
    (501, 101, 401, 'Альфа', false, false), (502, 101, 401, 'Бета', true, false),
    (503, 101, NULL, 'Гамма', false, false), (504, 101, NULL, 'Дельта', false, true),
    (505, 102, NULL, 'Омега', false, false), (506, 103, NULL, 'Чужой', false, false);
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES
    (601, 501, 101, 'Альфа-1'), (602, 503, 101, 'Гамма-1'), (603, NULL, 101, 'Частник'),
    (604, 505, 102, 'Омега-1');
SELECT set_config('qrt.id_user', '201', false);
)sql";

// The tests need the seeded rows afresh: one deletes counterparty 501 and group 402, while others
// expect both to be there, so no test may rely on what another one left.
class CounterpartyTest : public DatabaseTest {
protected:
    // GoogleTest creates a new object for each test and runs its constructor before SetUp, so the
    // script is already assigned when set-up begins.
    CounterpartyTest() { fixture = kFixture; }
};

// Pins the special selector values. For the group, -1 means no group and -2 any group, while for
// the business both -13 and NULL mean those the user has rights in. An unknown negative value
// gives an empty list, not an error.
TEST_F(CounterpartyTest, ListSelectorsForBusinessGroupDisabledAndOwn)
{
    struct Case {
        const char* business;
        const char* disabled;
        const char* isOwn;
        const char* group;
        const char* expected;
    };
    // The disabled selector is not a plain equality: false drops the blocked 'Бета', but true
    // gives the same four names as NULL, blocked and unblocked together. In the row with a NULL
    // business, 'Дельта' has no group either but falls out because it is an own counterparty,
    // which leaves 'Гамма' from 101 and 'Омега' from 102.
    const Case cases[] = {
        {"101", nullptr, nullptr, nullptr, "Альфа,Бета,Гамма,Дельта"},
        {"101", "false", nullptr, nullptr, "Альфа,Гамма,Дельта"},
        {"101", "true", nullptr, nullptr, "Альфа,Бета,Гамма,Дельта"}, {"101", nullptr, nullptr, "-1", "Гамма,Дельта"},
        {"101", nullptr, nullptr, "-2", "Альфа,Бета,Гамма,Дельта"}, {"101", nullptr, nullptr, "401", "Альфа,Бета"},
        {"101", nullptr, nullptr, "-13", ""}, {"101", nullptr, "true", nullptr, "Дельта"},
        {"-13", "false", nullptr, nullptr, "Альфа,Гамма,Дельта,Омега"},
        {nullptr, "false", "false", "-1", "Гамма,Омега"}, {"-5", nullptr, nullptr, nullptr, ""},
        {"103", nullptr, nullptr, nullptr, ""}, // not a business of the user
    };
    for (const auto& c : cases) {
        // The fifth argument, 999, matches no id in the seed data, and the expected rows do not
        // depend on it.
        EXPECT_EQ(list(R"(SELECT name FROM "CA_ContrAgentGetList"($1::int, $2::bool, $3::bool, $4::int, 999))",
                      {c.business, c.disabled, c.isOwn, c.group}),
            c.expected)
            << "business " << (c.business ? c.business : "NULL") << " group " << (c.group ? c.group : "NULL");
    }
    // Group counts include blocked counterparties; -13 lists the groups of both businesses.
    EXPECT_EQ(list(R"(SELECT name || ':' || cnt FROM "CA_CAGroupGetList"(-13, NULL, NULL))"), "Группа:2,Пустая:0");
    // With true as the second argument, group 401 with its two counterparties drops out and 402,
    // which has none, stays.
    EXPECT_EQ(list(R"(SELECT name FROM "CA_CAGroupGetList"(101, true, NULL))"), "Пустая");
}

// Lists follow Russian alphabetical order, whatever the letter case: "ё" sorts with "е".
TEST_F(CounterpartyTest, ListsUseRussianOrder)
{
    // The names are chosen so that code point order would fail: there the small "ё" comes after
    // every capital, giving Ель, Омега, Яхта, ёж. With "ё" read as "е" the second letters decide,
    // and "ж" comes before "л", so 'ёж' leads.
    PQclear(exec("INSERT INTO contragent (id_business, name) VALUES (102, 'Яхта'), (102, 'ёж'), (102, 'Ель')"));
    EXPECT_EQ(list(R"(SELECT name FROM "CA_ContrAgentGetList"(102, NULL, NULL, NULL, NULL))"), "ёж,Ель,Омега,Яхта");
}

// Here -13 means different things by position: as the counterparty it selects representatives that
// have none, as the business it covers those of the user.
TEST_F(CounterpartyTest, RepresentativeSelectors)
{
    struct Case {
        const char* counterparty;
        const char* business;
        const char* expected;
    };
    // Both selectors must hold at once: 505 belongs to business 102, so asking for it within 101
    // gives nothing. As a counterparty, -3 does not narrow the list, just like NULL, whereas -1
    // matches no row, unlike -1 as a group in the counterparty list.
    const Case cases[] = {
        {"501", nullptr, "Альфа-1"},
        {"-13", "101", "Частник"},
        {nullptr, "101", "Альфа-1,Гамма-1,Частник"},
        {"-3", "-13", "Альфа-1,Гамма-1,Омега-1,Частник"},
        {"-1", "101", ""},
        {"505", "101", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list(R"(SELECT name FROM "CA_ReprGetList"($1::int, NULL, $2::int, NULL, NULL))",
                      {c.counterparty, c.business}),
            c.expected)
            << (c.counterparty ? c.counterparty : "NULL");
    }
    EXPECT_EQ(list(R"(SELECT name || '/' || coalesce(caname, '-') FROM "CA_ReprSelector"(601))"), "Альфа-1/Альфа");
    EXPECT_EQ(list(R"(SELECT caname FROM "CA_ReprGetProp"(604))"), "Омега");
}

// A user limited to permits sees the counterparties a permit names directly or
// through their group; representatives follow their counterparty.
TEST_F(CounterpartyTest, PermitsLimitWhatALimitedUserSees)
{
    // One permit names a group and the other a single counterparty, to cover both ways of granting
    // access. They have no effect until the user is marked as limited below, which the first,
    // still complete list proves.
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_cagroup) VALUES (301, 101, 401)"));
    PQclear(exec("INSERT INTO permit (id_group, id_business, id_contragent) VALUES (301, 102, 505)"));
    const char* all = R"(SELECT name FROM "CA_ContrAgentGetList"(-13, NULL, NULL, NULL, NULL))";
    EXPECT_EQ(list(all), "Альфа,Бета,Гамма,Дельта,Омега");

    PQclear(exec("UPDATE users SET isppp = true WHERE id_user = 201"));
    // 'Альфа' and 'Бета' come through group 401 and 'Омега' through its own permit; 'Гамма' and
    // 'Дельта' have neither.
    EXPECT_EQ(list(all), "Альфа,Бета,Омега");
    EXPECT_EQ(list(R"(SELECT name FROM "CA_CAGroupGetList"(101, NULL, NULL))"), "Группа");
    // 'Частник' stays visible because it has no counterparty that a permit could hide, while
    // 'Гамма-1' disappears together with 'Гамма'.
    EXPECT_EQ(list(R"(SELECT name FROM "CA_ReprGetList"(NULL, NULL, -13, NULL, NULL))"), "Альфа-1,Омега-1,Частник");
    // A read of a hidden counterparty returns no row, while a change raises the same "not found"
    // error that a missing one gives, so neither reveals that 503 exists.
    EXPECT_EQ(list(R"(SELECT name FROM "CA_ContrAgentGetProp"(503))"), "");
    EXPECT_EQ(failure(R"(SELECT "CA_CommentAdd"(503, 'текст', 0, NULL))"), "Контрагент не найден");
}

// The update statements bind by name; the author is the session user whatever the
// client sends, and a representative's comment is changed through "CA_CommentEdit".
TEST_F(CounterpartyTest, CommentStatementsAddChangeDelete)
{
    const std::string id = scalar(R"(SELECT "CA_CommentAdd"(p_id_contragent => 501, p_comment => 'Платит вовремя',
                                                           p_commenttype => 1, p_id_user => 999))");
    EXPECT_EQ(list(R"(SELECT comment || ':' || commenttype || ':' || id_user || ':' || (datecreate IS NOT NULL)
                      FROM "CA_CommentGetList"(501))"),
        "Платит вовремя:1:201:true");
    EXPECT_EQ(scalar(R"(SELECT "CA_CommentEdit"(p_id_comment => $1::int, p_id_contragent => 501,
                                                p_comment => 'Задерживает оплату', p_commenttype => -1,
                                                p_id_user => 999))",
                  {id.c_str()}),
        "1");
    EXPECT_EQ(list(R"(SELECT comment || ':' || commenttype FROM "CA_CommentGetList"(501))"), "Задерживает оплату:-1");

    // Comments of representatives share the table ca_comment with those of counterparties, so an
    // id alone does not tell whose comment it is. The refusals below depend on the owner being
    // checked as well.
    const std::string rid = scalar(R"(SELECT "CA_ReprCommentAdd"(p_id_repr => 601, p_comment => 'Новый',
                                                                p_commenttype => 0, p_id_user => NULL))");
    PQclear(exec(R"(SELECT "CA_CommentEdit"(p_id_comment => $1::int, p_id_repr => 601, p_comment => 'Правка',
                                            p_commenttype => 1, p_id_user => NULL))",
        {rid.c_str()}));
    EXPECT_EQ(list(R"(SELECT comment FROM "CA_ReprCommentGetList"(601))"), "Правка");
    PQclear(exec(R"(SELECT "CA_ReprCommentEdit"(p_id_comment => $1::int, p_id_repr => 601, p_comment => 'Еще правка',
                                                p_commenttype => -1, p_id_user => NULL))",
        {rid.c_str()}));
    EXPECT_EQ(list(R"(SELECT comment || ':' || commenttype FROM "CA_ReprCommentGetList"(601))"), "Еще правка:-1");
    // The id is that of a counterparty's comment and the owner is NULL: a missing owner must not
    // match a row that has no representative.
    EXPECT_EQ(failure(R"(SELECT "CA_ReprCommentEdit"(p_id_comment => $1::int, p_id_repr => NULL, p_comment => 'x',
                                                    p_commenttype => 0, p_id_user => NULL))",
                  {id.c_str()}),
        "Комментарий не найден");
    EXPECT_EQ(list(R"(SELECT count(*) FROM "CA_CommentGetList"(501))"), "1");

    // A comment is changed and deleted only through its own owner's statements.
    EXPECT_EQ(failure(R"(SELECT "CA_CommentEdit"(p_id_comment => $1::int, p_id_contragent => 501,
                                                p_comment => 'x', p_commenttype => 0, p_id_user => NULL))",
                  {rid.c_str()}),
        "Комментарий не найден");
    // The crosswise deletes come first, while both comments still exist, so the errors can come
    // only from the wrong owner. The proper deletes then succeed and leave the table empty.
    EXPECT_EQ(failure(R"(SELECT "CA_CommentDel"($1::int))", {rid.c_str()}), "Комментарий не найден");
    EXPECT_EQ(failure(R"(SELECT "CA_ReprCommentDel"($1::int))", {id.c_str()}), "Комментарий не найден");
    PQclear(exec(R"(SELECT "CA_ReprCommentDel"($1::int))", {rid.c_str()}));
    PQclear(exec(R"(SELECT "CA_CommentDel"($1::int))", {id.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM ca_comment"), "0");

    // The raw C++ literal passes the backslashes on unchanged, and the E prefix makes the server
    // turn them into a line break and a tab. A text of white space alone therefore counts as
    // missing.
    EXPECT_EQ(failure(R"(SELECT "CA_CommentAdd"(501, E' \n\t', 0, NULL))"), "Не задан текст комментария");
    EXPECT_EQ(failure(R"(SELECT "CA_CommentAdd"(501, 'текст', 5, NULL))"), "Неверный тип комментария: 5");
    // User 202 belongs to no group and so has no right 10. The switch stays in force for the
    // session, hence its place at the end of the test.
    actAs("202");
    EXPECT_NE(failure(R"(SELECT "CA_CommentAdd"(501, 'текст', 0, NULL))").find("нет прав"), std::string::npos);
}

TEST_F(CounterpartyTest, ContactStatementsAddChangeDelete)
{
    const std::string id = scalar(R"(SELECT "CA_ContactAdd"(p_id_contragent => 501, p_fio => 'Иванов И.И.',
                                                           p_post => 'Директор', p_phone => '123', p_email => NULL))");
    // An edit replaces the whole contact: the NULL phone erases '123' instead of keeping it, and
    // the e-mail alone is enough to satisfy the rule that one of the two must be given.
    PQclear(exec(R"(SELECT "CA_ContactEdit"(p_id_contact => $1::int, p_id_contragent => 501, p_fio => 'Иванов И.И.',
                                            p_post => 'Бухгалтер', p_phone => NULL, p_email => 'a@b.ru'))",
        {id.c_str()}));
    EXPECT_EQ(list(R"(SELECT fio || '/' || post || '/' || coalesce(phone, '-') || '/' || email
                      FROM "CA_ContactGetList"(501))"),
        "Иванов И.И./Бухгалтер/-/a@b.ru");
    const std::string rid = scalar(R"(SELECT "CA_ReprContactAdd"(601, 'Петров', NULL, '555', NULL))");
    PQclear(exec(R"(SELECT "CA_ReprContactEdit"(p_id_contact => $1::int, p_id_repr => 601, p_fio => 'Петров П.',
                                                p_post => NULL, p_phone => '556', p_email => NULL))",
        {rid.c_str()}));
    EXPECT_EQ(list(R"(SELECT fio || '/' || phone FROM "CA_ReprContactGetList"(601))"), "Петров П./556");

    // A phone of one space counts as empty, so with a NULL e-mail there is no way left to reach
    // the contact.
    EXPECT_EQ(failure(R"(SELECT "CA_ContactAdd"(501, 'Сидоров', NULL, ' ', NULL))"),
        "Не задан ни телефон, ни e-mail контакта");
    EXPECT_EQ(failure(R"(SELECT "CA_ContactDel"($1::int))", {rid.c_str()}), "Контакт не найден");
    PQclear(exec(R"(SELECT "CA_ReprContactDel"($1::int))", {rid.c_str()}));
    PQclear(exec(R"(SELECT "CA_ContactDel"($1::int))", {id.c_str()}));
    EXPECT_EQ(scalar("SELECT count(*) FROM ca_contact"), "0");
}

TEST_F(CounterpartyTest, NamesAreUniqueIgnoringCase)
{
    // Outer spaces and letter case are ignored in the comparison, and the check stays within one
    // business: the same name is refused in 101 but accepted in 102 by the next call.
    EXPECT_EQ(failure(R"(SELECT "CA_ContrAgentAdd"('  альфа ', 101, NULL, false, NULL, false, NULL, NULL))"),
        "Контрагент с таким названием уже существует");
    EXPECT_NE(scalar(R"(SELECT "CA_ContrAgentAdd"('альфа', 102, NULL, false, NULL, false, NULL, NULL))"), "");
    EXPECT_EQ(failure(R"(SELECT "CA_CAGroup_Add"(101, 'ГРУППА', false))"), "Группа с таким названием уже существует");
    EXPECT_EQ(failure(R"(SELECT "CA_ReprAdd"(p_id_contragent => 501, p_isjur => true, p_name => 'АЛЬФА-1'))"),
        "Представитель с таким названием уже существует");

    struct Case {
        const char* business;
        const char* name;
        const char* real;
        const char* rows;
    };
    // The third value is the row being edited, which must not clash with itself: 'альфа' with 501
    // finds nothing. Business 0 still finds 'Гамма' in 101, the business of 501. In the last case
    // the trailing space is ignored, and 999 is no stored row, so nothing is excluded and 'Омега'
    // is found.
    const Case cases[] = {
        {"101", "АЛЬФА", nullptr, "1"},
        {"101", "альфа", "501", "0"},
        {"0", "гамма", "501", "1"},
        {"101", "Омега", nullptr, "0"},
        {"102", "омега ", "999", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_CA_ContrAgent"($1::int, $2, $3::int))",
                      {c.business, c.name, c.real}),
            c.rows)
            << c.name;
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_CA_Repr"(NULL, 'альфа-1', 601))"), "0");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "UN_Check_CA_Repr"(501, 'альфа-1', NULL))"), "1");
}

// Tree nodes that are not groups never reach a counterparty as its group; groups
// are deleted only when empty.
TEST_F(CounterpartyTest, GroupMovesAndDeletes)
{
    // -1 is accepted as "no group" and stored as NULL. -2, which lists any group in the selector,
    // is no valid target and must be refused.
    PQclear(exec(R"(SELECT "CA_ContrAgentSetGrp"(501, -1))"));
    EXPECT_EQ(scalar("SELECT id_cagroup IS NULL FROM contragent WHERE id_contragent = 501"), "t");
    EXPECT_EQ(failure(R"(SELECT "CA_ContrAgentSetGrp"(501, -2))"), "Выбранный узел не является группой");
    // Moving 501 out has not emptied group 401: the blocked 'Бета' is still in it and is enough to
    // prevent the deletion.
    EXPECT_EQ(failure(R"(SELECT "CA_CAGroup_Del"(401))"), "В группе есть контрагенты, удаление невозможно");
    PQclear(exec(R"(SELECT "CA_CAGroup_Del"(402))"));
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CA_CAGroupGetProp"(402))"), "0");

    // Deleting a counterparty takes its representatives along.
    PQclear(exec(R"(SELECT "CA_ContrAgentDel"(501))"));
    EXPECT_EQ(scalar("SELECT count(*) FROM repr WHERE id_repr = 601"), "0");
    // 503 has 'Гамма-1'. 504 has no representative, which gives an empty result and not an error.
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CA_GetFirstRepr"(503))"), "1");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "CA_GetFirstRepr"(504))"), "0");
    EXPECT_EQ(failure(R"(SELECT "CA_ContrAgentDel"(501))"), "Контрагент не найден");
}

// A counterparty moved to another business takes its representatives along and
// leaves its group behind; business 0 keeps the stored one.
TEST_F(CounterpartyTest, EditMovesRepresentativesWithTheCounterparty)
{
    // The blank address is stored as NULL, which the read below shows as '-'. The group is also
    // gone, since 401 belongs to business 101.
    EXPECT_EQ(
        scalar(R"(SELECT "CA_ContrAgentEdit"(501, 'Альфа', 102, NULL, false, false, NULL, true, ' ', 'описание'))"),
        "1");
    EXPECT_EQ(
        list(R"(SELECT businessname || '/' || coalesce(cagroupname, '-') || '/' || coalesce(addr, '-') || '/' || descr
                      FROM "CA_ContrAgentGetProp"(501))"),
        "Бизнес 2/-/-/описание");
    EXPECT_EQ(scalar("SELECT id_business FROM repr WHERE id_repr = 601"), "102");
    // The stored business is 102 by now, so this shows that 0 keeps the current value and does not
    // bring back the original 101.
    PQclear(exec(R"(SELECT "CA_ContrAgentEdit"(501, 'Альфа', 0, NULL, false, false, NULL, true, NULL, NULL))"));
    EXPECT_EQ(scalar("SELECT id_business FROM contragent WHERE id_contragent = 501"), "102");
    // The name is checked in the business the counterparty now belongs to, where 'Омега' is 505;
    // in 101 it would have been free.
    EXPECT_EQ(failure(R"(SELECT "CA_ContrAgentEdit"(501, 'Омега', 102, NULL, false, false, NULL, true, NULL, NULL))"),
        "Контрагент с таким названием уже существует");
}

// Bank and tax codes keep leading zeros that a numeric value lost on the way.
TEST_F(CounterpartyTest, RepresentativeCodesKeepLeadingZeros)
{
    // The bank code and the kpp arrive with eight digits and are padded to nine, and the inn grows
    // from nine digits to ten: '701234567' becomes '0701234567'.
    const std::string id = scalar(R"(SELECT "CA_ReprAdd"(p_id_contragent => 503, p_isjur => true, p_name => 'Гамма-2',
                                                        p_needsend => 0, p_bik => '44525225', p_inn => '701234567',
                                                        p_kpp => '70101001'))");
    // Counterparty 503 already has 'Гамма-1' without these codes, so the filter by the new id
    // keeps that row out of the comparison.
    EXPECT_EQ(list(R"(SELECT bik || '/' || inn || '/' || kpp || '/' || needsend FROM "CA_ReprGetList"(503, NULL, 101)
                      WHERE id_repr = $1::int)",
                  {id.c_str()}),
        "044525225/0701234567/070101001/false");
}

} // namespace
