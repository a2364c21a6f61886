// The operation header members through the data module: every one of the 76
// and 78 arguments lands in its column, AutoGen left out is false, a refused
// save answers -1 with a log entry, and a dropped connection keeps nothing.

#include "OperationMembers.h"
#include "MemberTestBase.h"

#include <QDateTime>

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Saves operation headers through the add and change members, then reads the table over the test's
// own connection to see what was really stored. A single list of mappings supplies both the
// arguments to send and the column texts to expect, and arguments() puts values in place by name,
// so the same list serves both members despite their different argument order. The later tests
// cover refusals, row versions and a save lost with its connection. The rights granted to user 201
// decide which saves are accepted.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO currency (id_currency, id_bsn, name, value, rate) VALUES (12, NULL, 'Доллар', 1, 90);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO users (id_user, login, password) VALUES (201, 'user', crypt('Пароль', gen_salt('bf')));
INSERT INTO user_group (id_group, name) VALUES (301, 'g1');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201);
INSERT INTO group_right (id_group, id_business, id_func) VALUES (301, 101, 1), (301, 101, 2), (301, 101, 16);
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад'), (2102, 101, 'Склад 2');
INSERT INTO manufact (id_manufact, id_business, name) VALUES (3101, 101, 'Цех');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа');
INSERT INTO formal_distrib (id_formaldistrib, id_bsn, name) VALUES (8101, 101, 'Формальная');
INSERT INTO func_distrib (id_funcdistrib, id_bsn, name) VALUES (8201, 101, 'Функциональная');
)sql";

// Registers the operation members and logs in as user 201, whose id must show up as the creator of
// saved headers.
class OperationMembersTest : public MemberTestBase {
protected:
    OperationMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        // The base SetUp may have skipped or failed, and returning from it doesn't end this one; a
        // login would then have no database.
        if (!ready())
            return;
        registerOperationMembers();
        login("user", "Пароль");
    }

    // The arguments of a member by name; the others Empty.
    static QVariantList arguments(const char* member, const QList<std::pair<std::string, QVariant>>& values)
    {
        // The member has to be registered already, because the list takes its length and its
        // positions from the declaration found here. SetUp sees to that before a test body runs.
        const MemberDecl* d = findMember(std::string_view(member));
        QVariantList args(qsizetype(d->args.size()));
        for (const auto& [name, value] : values) {
            const int i = d->argIndex(name);
            EXPECT_GE(i, 0) << name;
            // A name given twice keeps its later value, since the second assignment goes to the
            // same position.
            args[i] = value;
        }
        return args;
    }
};

// Ties an argument name to the column it must reach. The value sent and the text expected are
// separate because they may differ: an empty variant is expected as "", and 1.0 as "1".
struct Mapping {
    std::string arg;
    QVariant value;
    std::string column;
    std::string stored;
};

QDateTime day(int d)
{
    // Midnight, so the stored text ends in 00:00:00 and only the day tells the dates apart.
    return QDateTime(QDate(2026, 1, d), QTime(0, 0));
}

// One row per argument: what the client sends and what the header keeps.
QList<Mapping> headerMappings()
{
    // Neighbouring arguments that could be swapped get different values: account 1101 against
    // 1102, currency 12 against 11. The sum agrees with the price and rate, 123.45 × 90.5 =
    // 11172.225, rounded to 11172.23. These 30 rows and the 45 added below make 75; AutoGen is
    // left to the tests.
    QList<Mapping> m = {
        {"OperVid", 2, "opervid", "2"},
        {"id_business", 101, "id_business", "101"},
        {"Correct", true, "correct", "true"},
        {"OperTypeIn", true, "opertypein", "true"},
        {"Id_CurrencyOper", 12, "id_currencyoper", "12"},
        {"PriceFinOper", 123.45, "priceoper", "123.45"},
        {"RateOper", 90.5, "rateoper", "90.5"},
        {"Id_CurrencySys", 11, "id_currencysys", "11"},
        {"SummSysFin", 11172.23, "summsys", "11172.23"},
        {"RateSys", 1.0, "ratesys", "1"},
        {"id_Repr", QVariant(), "id_repr", ""},
        {"id_Acc", 1101, "id_acc", "1101"},
        {"id_Acc_Ext", 1102, "id_acc_ext", "1102"},
        {"id_Warehouse", QVariant(), "id_warehouse", ""},
        {"id_Warehouse_Ext", QVariant(), "id_warehouse_ext", ""},
        {"id_Manufact", QVariant(), "id_manufact", ""},
        {"id_Manufact_Ext", QVariant(), "id_manufact_ext", ""},
        {"id_FormalDistrib", 8101, "id_formaldistrib", "8101"},
        {"id_FuncDistrib", 8201, "id_funcdistrib", "8201"},
        {"Koeff", -1, "koeff", "-1"},
        {"Id_CurrencyInv", 11, "id_currencyinv", "11"},
        {"id_OperParent", QVariant(), "id_operparent", ""},
        {"OperState", -1, "operstate", "-1"},
        {"id_UserCreator", 999, "id_usercreator", "201"}, // the login, not the client's value
        {"id_DocType", 3, "id_doctype", "3"},
        {"Imp_PayBasic", "Основание", "imp_paybasic", "Основание"},
        {"AccInv_PayAssignment", "Назначение", "accinv_payassignment", "Назначение"},
        {"Contract", "Договор 1", "contract", "Договор 1"},
        {"OpComment", "Комментарий", "opcomment", "Комментарий"},
        {"VatIn", true, "vatin", "true"},
    };
    // The number in the name is also in the value, so a shift by one position shows. For i = 7
    // these are 7.5 in dig7, a text ending in 7 in str7 and 2026-01-07 in date7.
    for (int i = 1; i <= 15; ++i) {
        const std::string n = std::to_string(i);
        m.append({"Dig" + n, i + 0.5, "dig" + n, n + ".5"});
        m.append({"Str" + n, QString::fromStdString("текст " + n), "str" + n, "текст " + n});
        m.append({"Date" + n, day(i), "date" + n, QDate(2026, 1, i).toString(Qt::ISODate).toStdString() + " 00:00:00"});
    }
    return m;
}

// A mapping's column, read as text ("" for NULL).
std::string stored(PGconn* c, const std::string& column, int id)
{
    // The cast to text lets one string comparison serve numbers, flags, dates and texts alike. The
    // column name goes straight into the statement, so it must come from the test's own tables.
    const std::string sql = "SELECT " + column + "::text FROM oper WHERE id_oper = " + std::to_string(id);
    PGresult* r = PQexec(c, sql.c_str());
    // A failed query has no rows either, so a misspelt column also reads as "<no row>". The value
    // is copied into a string because its memory belongs to the result freed below.
    std::string v = PQntuples(r) ? PQgetvalue(r, 0, 0) : "<no row>";
    PQclear(r);
    return v;
}

TEST_F(OperationMembersTest, EveryArgumentLandsInItsColumn)
{
    const QList<Mapping> mappings = headerMappings();
    QList<std::pair<std::string, QVariant>> values;
    for (const Mapping& m : mappings)
        values.append({m.arg, m.value});
    QVariantList args = arguments("OP_OperAdd_v2", values);
    // Works because AutoGen is the last argument: the list becomes one shorter, which is not the
    // same as sending an empty value in that place.
    args.removeLast(); // AutoGen left out
    const int id = obj->call(QStringLiteral("OP_OperAdd_v2"), args).result.toInt();
    // Without an id the comparisons below would all fail with no hint of the cause, so the test
    // stops here and prints the last log entry.
    ASSERT_GT(id, 0) << (entries.empty() ? "" : entries.back().text.toStdString());
    for (const Mapping& m : mappings)
        EXPECT_EQ(stored(conn, m.column, id), m.stored) << m.arg;
    // A NULL would read as "", so this shows that false was really stored for the omitted
    // argument.
    EXPECT_EQ(stored(conn, "autogen", id), "false");

    // The change takes the id first and the visa date before VatIn; the visa
    // itself changes only through its own members.
    QList<std::pair<std::string, QVariant>> changed = values;
    // Appending is enough even for an argument that comes first, as arguments() finds the position
    // by name.
    changed.append({"id_Oper", id});
    changed.append({"CheckDate", day(20)});
    changed.append({"AutoGen", true});
    // The binding is a reference, so the values change inside the list. Date15 goes from day 15 to
    // day 28, the other dates stay.
    for (auto& [name, value] : changed) {
        if (name == "OpComment")
            value = QStringLiteral("Изменен");
        if (name == "Date15")
            value = day(28);
    }
    EXPECT_EQ(call("OP_OperEdit_v2", arguments("OP_OperEdit_v2", changed)).toInt(), 1);
    EXPECT_EQ(stored(conn, "opcomment", id), "Изменен");
    EXPECT_EQ(stored(conn, "date15", id), "2026-01-28 00:00:00");
    // Day 20 was sent and the save answered 1, yet the column is still NULL.
    EXPECT_EQ(stored(conn, "checkdate", id), "");
    EXPECT_EQ(stored(conn, "autogen", id), "true");
    // A value that was not altered, read again to catch a change that shifts arguments to the
    // wrong columns.
    EXPECT_EQ(stored(conn, "dig7", id), "7.5");
}

// A refusal of the database reaches the caller with its reason, and a log entry.
TEST_F(OperationMembersTest, RefusedSaveRaisesItsReason)
{
    // The fixture grants functions 1, 2 and 16 on business 101, and an operation of kind 4 is
    // refused under them.
    QVariantList args = arguments("OP_OperAdd_v2", {{"OperVid", 4}, {"id_business", 101}, {"id_Repr", 5101}});
    const QString refusal
        = QStringLiteral("У вас нет прав на операцию \"Операции взаимозачета\" в бизнесе \"Бизнес 1\"");
    EXPECT_EQ(errorOf("OP_OperAdd_v2", args), refusal);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "OP_OperAdd_v2 " + refusal);
    // No operation has been stored in this test, so id 77 can't exist.
    EXPECT_EQ(errorOf("OP_OperEdit_v2", arguments("OP_OperEdit_v2", {{"id_Oper", 77}, {"OperVid", 2}})),
        "Операция 77 не найдена");
}

// The change carries the row version the editor read: a second save from that
// version is refused with nothing written, the version read after a save
// passes; a 64-bit version travels both ways.
TEST_F(OperationMembersTest, AChangeFromAnOlderRowVersionIsRefused)
{
    const QList<std::pair<std::string, QVariant>> header = {{"OperVid", 2}, {"id_business", 101}, {"OperTypeIn", true},
        {"Id_CurrencyOper", 11}, {"id_Acc", 1101}, {"id_Repr", 5101}};
    const int id = call("OP_OperAdd_v2", arguments("OP_OperAdd_v2", header)).toInt();
    ASSERT_GT(id, 0);
    const QVariant read = call("OP_OperRowVersion", {id});
    // Checks the type itself, since a version narrowed to 32 bits would still convert and compare
    // well while the numbers are small.
    ASSERT_EQ(read.typeId(), QMetaType::LongLong);
    const auto edit = [&](const char* comment, const QVariant& version) {
        // Copies the header on each use, so that successive edits differ in comment and version
        // alone and don't pile up values.
        QList<std::pair<std::string, QVariant>> values = header;
        values.append({"id_Oper", id});
        values.append({"OpComment", QString::fromUtf8(comment)});
        values.append({"RowVersion", version});
        return arguments("OP_OperEdit_v2", values);
    };
    EXPECT_EQ(call("OP_OperEdit_v2", edit("первый", read)).toInt(), 1);
    // Sends the version that the save above has just made old, though the same value was accepted
    // a moment ago.
    EXPECT_EQ(errorOf("OP_OperEdit_v2", edit("второй", read)),
        QStringLiteral("Операция изменена другим пользователем. Перечитайте её."));
    EXPECT_EQ(stored(conn, "opcomment", id), "первый");
    // The inner call runs first and fetches the current version, which the outer save then
    // carries.
    EXPECT_EQ(call("OP_OperEdit_v2", edit("третий", call("OP_OperRowVersion", {id}))).toInt(), 1);
    EXPECT_EQ(stored(conn, "opcomment", id), "третий");
}

// A header saved inside a client transaction is gone when the connection
// drops before the lines and the commit.
TEST_F(OperationMembersTest, DroppedConnectionKeepsNothing)
{
    call("BeginTruns");
    const QVariantList args = arguments(
        "OP_OperAdd_v2", {{"OperVid", 1}, {"id_business", 101}, {"OperTypeIn", true}, {"id_Warehouse", 2101}});
    // Proves that the header was accepted inside the transaction; otherwise the zero count below
    // could come from a refused save.
    EXPECT_GT(call("OP_OperAdd_v2", args).toInt(), 0);
    // Destroys the data module, and its connection with it, while the transaction is still open.
    // Nothing has been committed, so the database rolls the header back.
    obj.reset();
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), "0");
}

} // namespace
