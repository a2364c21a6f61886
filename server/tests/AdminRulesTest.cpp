// Administration rules through the data module as the windows call it: who
// may attach currencies and link units to businesses, a new business made in
// one client transaction, the password confirmation of an erasure, and the
// life of a user message.

#include "LoginThrottle.h"
#include "MemberTestBase.h"
#include "PacketCodec.h"
#include "ProviderCatalog.h"
#include "QortAssembly.h"

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Administrator 201; 202 holds rights 10 and 9 in business 101; 203 holds
// them in business 102; 204 holds nothing. Responder 205 holds function 27
// in business 102; 206 writes messages.
const char* const kFixture = R"sql(
INSERT INTO business (id_business, name) VALUES (101, 'Бизнес 1'), (102, 'Бизнес 2');
INSERT INTO currency (id_currency, id_bsn, name, base) VALUES (11, NULL, 'Рубль', true);
INSERT INTO currency (id_currency, id_bsn, name, rate) VALUES (12, NULL, 'Лишняя', 2), (13, 102, 'Чужая', 3);
INSERT INTO users (id_user, login, password, id_uadm, lastname) VALUES
    (201, 'admin', crypt('п1', gen_salt('bf', 4)), true, 'Админов'),
    (202, 'here', crypt('п2', gen_salt('bf', 4)), false, 'Здешний'),
    (203, 'there', crypt('п3', gen_salt('bf', 4)), false, 'Тамошний'),
    (204, 'none', crypt('п4', gen_salt('bf', 4)), false, 'Никто'),
    (205, 'resp', crypt('п5', gen_salt('bf', 4)), false, 'Отвечающий'),
    (206, 'author', crypt('п6', gen_salt('bf', 4)), false, 'Автор');
INSERT INTO user_group (id_group, name) VALUES (301, 'Здесь'), (302, 'Там'), (303, 'Ответы');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 202), (302, 203), (303, 205);
INSERT INTO group_right (id_group, id_business, id_func) VALUES
    (301, 101, 10), (301, 101, 9), (301, 101, -13), (302, 102, 10), (302, 102, 9), (303, 102, 27);
INSERT INTO measure (id_measure, id_business, name) VALUES (501, 101, 'Штука');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (601, 101, 'Склад');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (701, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name) VALUES (801, 701, 'Товар');
INSERT INTO oper (id_oper, datecreate, opervid, id_business, id_warehouse) VALUES (901, '2026-01-01', 1, 101, 601);
INSERT INTO oper_ware (id_oper, id_goods, amountoper) VALUES (901, 801, 5);
)sql";

const char* const kPasswords[][2]
    = {{"admin", "п1"}, {"here", "п2"}, {"there", "п3"}, {"none", "п4"}, {"resp", "п5"}, {"author", "п6"}};

class AdminRulesTest : public MemberTestBase {
protected:
    AdminRulesTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        if (!ready())
            return;
        registerFamilies();
    }

    void as(const char* user)
    {
        for (const auto& p : kPasswords)
            if (std::string_view(p[0]) == user)
                return login(p[0], p[1]);
        FAIL() << user;
    }

    std::string count(const std::string& sql) { return scalar(sql.c_str()); }

    DataPacket records(const char* provider, const QList<std::pair<const char*, QVariant>>& values)
    {
        ProviderRequest rq;
        rq.provider = QString::fromLatin1(provider);
        ParamList params;
        for (const server::ProviderParam& p : findProvider(rq.provider)->params) {
            qrt::ProviderParam entry{p.name, nullValue(), p.type.notation()};
            for (const auto& [name, value] : values)
                if (p.name.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
                    entry.value = value;
            params << entry;
        }
        rq.params = params;
        return PacketCodec::decode(obj->provider(rq).packetBytes);
    }
};

// Each changing member by who calls it: the administrator, a user with the
// right in the business touched, one with it only elsewhere, one without.
TEST_F(AdminRulesTest, ChangingMembersNeedTheRightWhereTheyChange)
{
    struct Case {
        const char* user;
        bool allowed;
    };
    const Case cases[] = {{"admin", true}, {"here", true}, {"there", false}, {"none", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        as(c.user);
        call("BeginTruns");
        // A stray currency to business 101; a unit of 101 linked to 101.
        EXPECT_EQ(errorOf("SetCurid_Bsn", {12, 101}) == "<no error>", c.allowed);
        EXPECT_EQ(errorOf("SetMeasureBusiness", {501, ",101,"}) == "<no error>", c.allowed);
        EXPECT_EQ(errorOf("Bsn_DellAll", {101}) == "<no error>", c.allowed);
        call("RollbackTrans");
    }

    // Linking a unit into a business needs the right there too; a currency
    // of a business or the base currency is never moved.
    as("here");
    EXPECT_EQ(errorOf("SetMeasureBusiness", {501, ",101,102,"}),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 2\"");
    EXPECT_EQ(errorOf("SetMeasureBusiness", {501, ",1a,"}), "Неверный список кодов: ,1a,");
    as("admin");
    EXPECT_EQ(errorOf("SetCurid_Bsn", {13, 101}), "Валюта \"Чужая\" уже принадлежит бизнесу или является базовой");
    EXPECT_EQ(errorOf("SetCurid_Bsn", {11, 101}), "Валюта \"Рубль\" уже принадлежит бизнесу или является базовой");
    EXPECT_EQ(count("SELECT count(*) FROM currency WHERE id_bsn = 101"), "0");

    // An erased business leaves none of its operations, goods lines or goods.
    EXPECT_EQ(call("Bsn_DellAll", {101}).toInt(), 1);
    EXPECT_EQ(count("SELECT (SELECT count(*) FROM business WHERE id_business = 101) + (SELECT count(*) FROM oper) "
                    "+ (SELECT count(*) FROM oper_ware) + (SELECT count(*) FROM goods)"),
        "0");
}

// A new business as the card makes it: dollar, euro, the business, the
// attachments, in one transaction. A user with right 10 elsewhere may attach
// to the business his transaction made; a failure at any step leaves neither
// business nor stray currency.
TEST_F(AdminRulesTest, NewBusinessIsMadeInOneTransaction)
{
    const QVariant n = nullValue();
    const auto currency = [&](const char* name, const char* iso) {
        return callInt("CurrencyAdd_2", {name, "к", iso, "840", true, 1, 27.0, true, n, -1, "цент"});
    };
    enum Step { Dollar, Euro, Business, Attach, Nothing };
    for (int failAt = Dollar; failAt <= Nothing; ++failAt) {
        SCOPED_TRACE(failAt);
        as("there");
        const std::string before = count("SELECT count(*) FROM currency");
        call("BeginTruns");
        const int usd = failAt == Dollar ? -1 : currency("Доллар США", "USD");
        if (failAt != Dollar) {
            const int eur = failAt == Euro ? -1 : currency("Евро", "EUR");
            if (failAt != Euro) {
                // An empty name: the business is refused and answers -1.
                const int bsn
                    = callInt("SetBusinessDetail", {0, -1, failAt == Business ? "" : "Новый", "НВ", usd, "77", false});
                if (failAt == Business) {
                    EXPECT_EQ(bsn, -1);
                } else {
                    EXPECT_EQ(errorOf("SetCurid_Bsn", {usd, bsn}), "<no error>");
                    EXPECT_EQ(
                        errorOf("SetCurid_Bsn", {failAt == Attach ? 13 : eur, bsn}) == "<no error>", failAt == Nothing);
                }
            }
        }
        if (failAt == Nothing) {
            call("CommitTrans");
            EXPECT_EQ(count("SELECT count(*) FROM currency c JOIN business b ON b.id_business = c.id_bsn "
                            "AND b.name = 'Новый' AND c.isocode IN ('USD', 'EUR') AND b.id_currency = c.id_currency"),
                "1");
            EXPECT_EQ(count("SELECT count(*) FROM currency WHERE id_bsn IS NULL AND NOT base"), "1"); // 12 only
        } else {
            call("RollbackTrans");
            EXPECT_EQ(count("SELECT count(*) FROM business WHERE name = 'Новый'"), "0");
            EXPECT_EQ(count("SELECT count(*) FROM currency"), before);
        }
    }

    // Outside its transaction the business is an ordinary one: no right there, no attachment.
    as("there");
    const std::string bsn = count("SELECT id_business FROM business WHERE name = 'Новый'");
    EXPECT_EQ(errorOf("SetCurid_Bsn", {12, std::stoi(bsn)}),
        "У вас нет прав на операцию \"Валюты и источники курсов\" в бизнесе \"Новый\"");
}

// The erasure's password is confirmed on the open connection: the login and
// an open transaction stay; wrong passwords count as failed logins.
TEST_F(AdminRulesTest, PasswordConfirmationKeepsTheSession)
{
    as("here");
    call("BeginTruns");
    EXPECT_EQ(call("SetCurid_Bsn", {12, 101}).toInt(), 1);
    EXPECT_EQ(callInt("ConfirmPassword", {"п2"}), 1);
    EXPECT_EQ(callInt("ConfirmPassword", {"п1"}), 0); // another user's password
    EXPECT_EQ(callInt("ConfirmPassword", {nullValue()}), 0);
    EXPECT_EQ(call("id_User").toInt(), 202);
    call("RollbackTrans");
    EXPECT_EQ(count("SELECT count(*) FROM currency WHERE id_bsn = 101"), "0");
    EXPECT_TRUE(log().contains("Пароль не подтвержден: логин \"here\"")) << log().toStdString();
    EXPECT_FALSE(log().contains("п1"));

    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        callInt("ConfirmPassword", {"не тот"});
    EXPECT_GT(LoginThrottle::global().delayFor("here", obj->rdm().peer()).count(), 0);
    EXPECT_EQ(callInt("ConfirmPassword", {"п2"}), 1);
    EXPECT_EQ(LoginThrottle::global().delayFor("here", obj->rdm().peer()).count(), 0);
}

// Write, read, answer and close by the author, a responder and another user.
TEST_F(AdminRulesTest, MessageLife)
{
    const QVariant n = nullValue();
    as("author");
    const int id = callInt("MSG_Add", {"Не печатается счет", 201, true, n, "ответ", 2});
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("SELECT id_user || ' ' || wasread || ' ' || coalesce(repbody, '-') || ' ' || "
                    "coalesce(id_state::text, '-') FROM msg WHERE id_msg = "
                  + std::to_string(id)),
        "206 false - -");
    EXPECT_EQ(callInt("MSG_Add", {"   ", 206, false, n, n, n}), -1);

    struct Step {
        const char* user;
        const char* member;
        QVariantList args;
        bool done;
    };
    const QVariantList reply{id, "Не печатается счет", 206, true, n, "Исправлено", 3};
    const Step steps[] = {
        {"none", "MSG_Edit", {id, "Чужая правка", 206, false, n, n, n}, false},
        {"author", "MSG_Edit", {id, "Не печатается счет-фактура", 201, false, n, n, n}, true},
        {"author", "MSG_SetWasRead", {id, true}, false},
        {"resp", "MSG_SetWasRead", {id, true}, true},
        {"author", "MSG_Edit", {id, "Поздняя правка", 206, true, n, n, n}, false},
        {"author", "MSG_Edit", reply, false},
        {"none", "MSG_SetClosed", {id, n}, false},
        {"resp", "MSG_Edit", {id, "Не печатается счет-фактура", 206, true, n, "Исправлено", 3}, true},
        {"resp", "MSG_SetClosed", {id, QDateTime(QDate(2026, 5, 4), QTime(10, 30))}, true},
        {"resp", "MSG_Edit", {id, "Не печатается счет-фактура", 206, true, n, "Еще", 3}, false},
        {"admin", "MSG_SetWasRead", {id, false}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.user) + " " + s.member);
        as(s.user);
        EXPECT_EQ(callInt(s.member, s.args), s.done ? 1 : -1);
        EXPECT_EQ(entries.empty(), s.done) << log().toStdString();
    }
    EXPECT_EQ(count("SELECT body || '|' || repbody || '|' || id_state || '|' || wasread || '|' || id_user || '|' || "
                    "dateclose FROM msg WHERE id_msg = "
                  + std::to_string(id)),
        "Не печатается счет-фактура|Исправлено|3|true|206|2026-05-04 10:30:00");
}

// "dsMSG": an empty author does not filter, any other is the logged-in user;
// "@Closed" false gives the closed messages, true the open ones.
TEST_F(AdminRulesTest, MessageListFilters)
{
    as("author");
    callInt("MSG_Add", {"Первое", 206, false, nullValue(), nullValue(), nullValue()});
    as("resp");
    const int own = callInt("MSG_Add", {"Свое", 205, false, nullValue(), nullValue(), nullValue()});
    EXPECT_EQ(callInt("MSG_SetClosed", {own, nullValue()}), 1);

    struct Case {
        QVariant author;
        QVariant closed;
        int rows;
    };
    const Case cases[] = {{nullValue(), nullValue(), 2}, {206, nullValue(), 1}, {nullValue(), false, 1},
        {nullValue(), true, 1}, {205, true, 0}};
    for (const Case& c : cases) {
        const DataPacket p = records("dsMSG", {{"@id_User", c.author}, {"@Closed", c.closed}});
        EXPECT_EQ(p.rows.size(), c.rows) << c.author.toString().toStdString() << " "
                                         << c.closed.toString().toStdString();
        for (const auto& row : p.rows)
            if (!isNullish(c.author))
                EXPECT_EQ(row[p.fieldIndex(u"id_User")].toInt(), 205); // the logged-in user, not 206
    }
    const DataPacket one = records("dsMSGPr", {{"@id_Msg", own}});
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_EQ(one.rows[0][one.fieldIndex(u"FIO")].toString(), "Отвечающий");
    EXPECT_EQ(records("dsMSGState", {}).rows.size(), 4);
}

} // namespace
