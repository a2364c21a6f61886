// New-object review and relink members through the dispatcher against the
// real database: the relink members hand (old, new) by position, answer true or
// false; approving raises with its prefix, deleting answers -1 when refused.

#include "MemberTestBase.h"

using namespace qrt;
using qrt::test::MemberTestBase;

namespace {

// User 202 holds rights 5 and 10 in business 101; user 203 right 10 alone.
// Warehouse 914 carries an operation, 915 is a new (unreviewed) one, 916 lies
// in business 102, 917 is unused.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2');
INSERT INTO users (id_user, login, password) VALUES
    (202, 'user', crypt('Пароль-2', gen_salt('bf'))), (203, 'guest', crypt('Пароль-3', gen_salt('bf')));
INSERT INTO user_group (id_group, name) VALUES (301, 'Рецензенты'), (302, 'Справочники');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 202), (302, 203);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 5), (301, 101, 10), (302, 101, 10);
INSERT INTO warehouse (id_warehouse, id_business, name, unchecked) VALUES (914, 101, 'Основной', false),
    (915, 101, 'Основной склад', true), (916, 102, 'Чужой', false), (917, 101, 'Запасной', false);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, id_warehouse)
VALUES (9001, '2026-11-01', 1, 101, 914);
)sql";

class ReviewMembersTest : public MemberTestBase {
protected:
    ReviewMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    std::string value(const char* sql) { return scalar(sql); }
};

// The first argument is the object that goes, the second the one that stays.
TEST_F(ReviewMembersTest, RelinkGoesFromOldToNew)
{
    login("user", "Пароль-2");
    EXPECT_EQ(call("LNK_Warehouse", {914, 916}), QVariant(false));
    EXPECT_EQ(log(), "LNK_Warehouse Объект нельзя переназначить на объект другого бизнеса");
    EXPECT_EQ(call("LNK_Warehouse", {914, 915}), QVariant(true));
    EXPECT_EQ(value("SELECT string_agg(id_warehouse::text, ',' ORDER BY 1) FROM warehouse"), "915,916,917");
    EXPECT_EQ(value("SELECT id_warehouse FROM oper WHERE id_oper = 9001"), "915");

    login("guest", "Пароль-3");
    EXPECT_EQ(call("LNK_Warehouse", {915, 917}), QVariant(false));
    EXPECT_TRUE(log().contains(u"нет прав")) << log().toStdString();
}

TEST_F(ReviewMembersTest, ApproveAndDelete)
{
    login("user", "Пароль-2");
    EXPECT_EQ(callInt("CH_Deleted", {914, 4}), -1);
    EXPECT_EQ(log(), "CH_Deleted Склад используется, удаление невозможно: операции (1)");
    EXPECT_EQ(errorOf("CH_Checked", {915, 3}), "Ошибка при визировании объекта. Неизвестный вид объекта: 3");
    EXPECT_EQ(callInt("CH_Checked", {915, 4}), 1);
    EXPECT_EQ(value("SELECT unchecked FROM warehouse WHERE id_warehouse = 915"), "f");
    EXPECT_EQ(callInt("CH_Deleted", {915, 4}), 1);
    EXPECT_EQ(value("SELECT count(*) FROM warehouse WHERE id_warehouse = 915"), "0");
}

} // namespace
