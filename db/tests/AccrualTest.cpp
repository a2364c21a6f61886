#include "TestDatabase.h"

#include <string>

using qrt::test::DatabaseTest;

namespace {

// Business 101 (rouble) with accounts Касса and Банк, business 102 with its own
// account. User 201 holds the reference-data right, the accrual right 5000 and
// the rights that create and approve opening-balance operations; 202 may
// create those operations but holds neither 10 nor 5000.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO currency (id_currency, id_bsn, name, shortname, value, rate) VALUES (12, NULL, 'Доллар', 'USD', 1, 90);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11), (102, 'Бизнес 2', 11);
INSERT INTO users (id_user, login) VALUES (201, 'u1'), (202, 'u2');
INSERT INTO user_group (id_group, name) VALUES (301, 'all'), (302, 'opers');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[2, 7, 10, 11, 16, 5000]) f
UNION ALL SELECT 302, 101, f FROM unnest(ARRAY[7, 11, 16]) f;
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк'), (1201, 102, 'Чужой');
SELECT set_config('qrt.id_user', '201', false);
)sql";

class AccrualTest : public DatabaseTest {
protected:
    AccrualTest() { fixture = kFixture; }

    // Rule 'Проценты' of business 101 due on the 5th: 100 руб to Касса, 2.5 %
    // to Банк, 50 USD to Банк; returns its id.
    std::string ruleWithThreeLines()
    {
        const std::string rule = scalar(R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 5, 'Проценты'))");
        for (const char* line : {"1101, 100, 11, NULL", "1102, NULL, NULL, 2.5", "1102, 50, 12, NULL"})
            PQclear(exec(("SELECT \"APN_AccListAdd\"(" + rule + ", " + line + ")").c_str()));
        return rule;
    }
    void openDay(const char* day) { PQclear(exec(R"(SELECT "DD_DayOpen"(101, $1::timestamp))", {day})); }
    // One accrual operation as the run creates it.
    static std::string accrualOper(const char* acc, const char* sum)
    {
        return std::string(R"(SELECT "OP_OperAdd_v2"(p_opervid => 102, p_id_business => 101, p_correct => false,
            p_opertypein => true, p_id_currencyoper => 11, p_pricefinoper => )")
            + sum + ", p_rateoper => 0, p_id_acc => " + acc
            + R"(, p_koeff => 0, p_operstate => 0, p_opcomment => 'автоначисление', p_vatin => true,
            p_autogen => true))";
    }
    std::string dueLines(const std::string& rule = "-1")
    {
        return list(R"(SELECT accname || ':' || coalesce(asumm::text || ' ' || crnname, aprc::text || '%')
                       FROM "APN_ObjGetListForGen"(101, )"
            + rule + ")");
    }
    // The day of the business as the window reads it: open day / last closed day.
    std::string dayState()
    {
        return scalar(R"(SELECT coalesce((SELECT to_char(virtdate, 'DD.MM') FROM "DD_DayGetProp"(101)), '-') || '/'
                             || coalesce((SELECT to_char(virtdate, 'DD.MM') FROM "DD_MaxDay"(101)), '-'))");
    }
};

// Due: the working day has reached this month's day of the rule (the month's
// last day when it is shorter) and the rule was not accrued since; months
// missed are not caught up; a disabled rule or no working day is never due.
TEST_F(AccrualTest, DueRule)
{
    const struct {
        int day;
        const char* wdate; // nullptr: never accrued
        const char* workDay; // nullptr: no day open
        bool due;
    } cases[] = {
        {5, nullptr, "2026-02-04", false},
        {5, nullptr, "2026-02-05", true},
        {5, "2026-01-05 09:00", "2026-02-10", true},
        {5, "2026-02-05 09:00", "2026-02-28", false},
        {10, "2026-02-03 09:00", "2026-02-10", true},
        {31, nullptr, "2026-02-27", false},
        {31, nullptr, "2026-02-28", true},
        {31, "2026-02-28 18:00", "2026-03-30", false},
        {31, "2026-02-28 18:00", "2026-03-31", true},
        {30, nullptr, "2024-02-29", true},
        {1, "2025-11-01 09:00", "2026-01-15", true},
        {1, "2026-01-15 09:00", "2026-01-31", false},
        {5, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        const std::string day = std::to_string(c.day);
        EXPECT_EQ(
            scalar("SELECT apn_is_due($1::int, $2::timestamp, false, $3::date)", {day.c_str(), c.wdate, c.workDay}),
            c.due ? "t" : "f")
            << c.day << " " << (c.wdate ? c.wdate : "-") << " " << (c.workDay ? c.workDay : "-");
    }
    EXPECT_EQ(scalar("SELECT apn_is_due(5, NULL, true, '2026-02-10')"), "f");
}

// Rules and lines refuse bad input with a clear message and write nothing.
TEST_F(AccrualTest, BadInputIsRefused)
{
    const std::string rule = scalar(R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 5, 'Проценты'))");
    const auto line = [&](const char* args) { return "SELECT \"APN_AccListAdd\"(" + rule + ", " + args + ")"; };
    const struct {
        std::string sql;
        const char* refusal;
    } cases[] = {
        {R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 5, '  '))", "Не введено название"},
        {R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, NULL, 'Х'))", "Не выбрано число"},
        {R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 0, 'Х'))", "Число, когда начислять, должно быть от 1 до 31"},
        {R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 32, 'Х'))", "Число, когда начислять, должно быть от 1 до 31"},
        {R"(SELECT "APN_ObjEdit"()" + rule + R"(, 101, NULL, NULL, true, 40, 'Х'))",
            "Число, когда начислять, должно быть от 1 до 31"},
        {R"(SELECT "APN_ObjAdd"(NULL, NULL, NULL, true, 5, 'Х'))", "Не выбран бизнес начисления"},
        {line("NULL, 100, 11, NULL"), "Не выбран счет"},
        {line("1201, 100, 11, NULL"), "Счет не найден в бизнесе начисления"},
        {line("1101, NULL, NULL, NULL"), "Не введена сумма"},
        {line("1101, 0, 11, NULL"), "Не введена сумма"},
        {line("1101, 100, NULL, NULL"), "Не выбрана валюта"},
        {line("1101, NULL, NULL, 0"), "Не введен процент"},
        {line("1101, 100, 11, 2.5"), "Строка начисляет либо сумму в валюте, либо процент"},
        {R"(SELECT "APN_AccListAdd"(NULL, 1101, 100, 11, NULL))", "Не выбрана группа"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(c.sql), c.refusal) << c.sql;
    // Without the reference-data right nothing changes.
    actAs("202");
    EXPECT_EQ(failure(R"(SELECT "APN_ObjDel"()" + rule + ")"),
        "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
    actAs("201");
    EXPECT_EQ(scalar("SELECT count(*) || '/' || (SELECT count(*) FROM apn_acclist) FROM apn_obj"), "1/0");
    EXPECT_EQ(scalar(("SELECT name || ' ' || daynum FROM \"APN_ObjGetProp\"(" + rule + ")").c_str()), "Проценты 5");
}

// Three due lines give three operations and one stamp in one transaction;
// the rule is then not due until next month.
TEST_F(AccrualTest, RunCreatesEveryLineAndStampsOnce)
{
    const std::string rule = ruleWithThreeLines();
    openDay("2026-02-04");
    EXPECT_EQ(dueLines(), "");
    EXPECT_EQ(
        failure(R"(SELECT "APN_ObjDoIt"()" + rule + ")"), "Срок начисления \"Проценты\" еще не наступил: 05.02.2026");
    PQclear(exec(R"(SELECT "DD_Cancel"(101))"));
    openDay("2026-02-10");
    EXPECT_EQ(dueLines(), "Касса:100.00 руб,Банк:2.5000%,Банк:50.00 USD");
    EXPECT_EQ(dueLines(rule), dueLines());
    PQclear(exec("BEGIN"));
    for (const char* sum : {"100", "250", "50"})
        PQclear(exec(accrualOper("1101", sum).c_str()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scalar(("SELECT \"APN_ObjDoIt\"(" + rule + ")").c_str()), "1");
    PQclear(exec("COMMIT"));
    EXPECT_EQ(scalar("SELECT to_char(wdate, 'DD.MM.YYYY') FROM apn_obj"), "10.02.2026");
    EXPECT_EQ(scalar("SELECT count(*) FILTER (WHERE autogen AND opcomment = 'автоначисление' "
                     "AND datecreate::date = '2026-02-10') FROM oper"),
        "3");
    EXPECT_EQ(dueLines(), "");
    EXPECT_EQ(failure(R"(SELECT "APN_ObjDoIt"()" + rule + ")"), "Начисление \"Проценты\" уже выполнено 10.02.2026");
    // A copy made by the rule dialog is a new rule without lines.
    const std::string copy = scalar(R"(SELECT "APN_ObjAdd"(101, NULL, NULL, true, 5, 'Проценты'))");
    EXPECT_EQ(scalar(("SELECT count(*) FROM \"APN_AccListGetList\"(" + copy + ")").c_str()), "0");
}

// A refused stamp fails the run: the client rolls its transaction back and
// no operation stays; a closed day accrues nothing.
TEST_F(AccrualTest, RefusedStampLeavesNothing)
{
    const std::string rule = ruleWithThreeLines();
    openDay("2026-02-10");
    actAs("202");
    EXPECT_EQ(dueLines(), ""); // no right 5000
    PQclear(exec("BEGIN"));
    PQclear(exec(accrualOper("1101", "100").c_str()));
    EXPECT_EQ(failureOf(R"(SELECT "APN_ObjDoIt"()" + rule + ")"),
        "У вас нет прав на операцию \"Начисления по расписанию\" в бизнесе \"Бизнес 1\"");
    PQclear(exec("ROLLBACK"));
    actAs("201");
    EXPECT_EQ(scalar("SELECT (SELECT count(*) FROM oper) || '/' || (SELECT count(wdate) FROM apn_obj)"), "0/0");
    PQclear(exec(R"(SELECT "DD_DayClose"(101))"));
    EXPECT_EQ(dueLines(), "");
    EXPECT_EQ(failure(R"(SELECT "APN_ObjDoIt"()" + rule + ")"), "Операционный день бизнеса \"Бизнес 1\" не открыт");
}

// Two workstations run the same rule at once: the second waits for the
// first's stamp and is refused, so each line is accrued once.
TEST_F(AccrualTest, ConcurrentRunsAccrueOnce)
{
    const std::string rule = ruleWithThreeLines();
    openDay("2026-02-10");
    PQclear(exec("BEGIN"));
    PQclear(exec(accrualOper("1101", "100").c_str()));
    PQclear(exec(("SELECT \"APN_ObjDoIt\"(" + rule + ")").c_str()));
    PGconn* other = db->connect();
    ASSERT_EQ(PQstatus(other), CONNECTION_OK);
    PQclear(PQexec(other, "SELECT set_config('qrt.id_user', '201', false)"));
    PQclear(PQexec(other, "BEGIN"));
    PQclear(PQexec(other, accrualOper("1101", "100").c_str()));
    ASSERT_EQ(PQsendQuery(other, ("SELECT \"APN_ObjDoIt\"(" + rule + ")").c_str()), 1);
    PQclear(exec("COMMIT"));
    PGresult* r = PQgetResult(other);
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_EQ(std::string(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)),
        "Начисление \"Проценты\" уже выполнено 10.02.2026");
    PQclear(r);
    while ((r = PQgetResult(other)))
        PQclear(r);
    PQclear(PQexec(other, "ROLLBACK"));
    PQfinish(other);
    EXPECT_EQ(scalar("SELECT count(*) FROM oper"), "1");
}

// The day: state x action x date -> the state (open day / last closed day)
// or the refusal, each change from a fresh state.
TEST_F(AccrualTest, DayRules)
{
    const char* const none = "DELETE FROM business_day";
    const char* const closed = "INSERT INTO business_day VALUES (101, '2026-01-31', false, '2026-01-31')";
    const char* const open = "INSERT INTO business_day VALUES (101, '2026-02-02', true, '2026-01-31')";
    const char* const openFirst = "INSERT INTO business_day VALUES (101, '2026-02-02', true, NULL)";
    const struct {
        const char* state;
        std::string action;
        const char* expected; // the state after, or the refusal
    } cases[] = {
        {none, R"("DD_DayOpen"(101, '2026-02-01 15:30'))", "01.02/-"},
        {none, R"("DD_DayClose"(101))", "День в бизнесе \"Бизнес 1\" не открыт"},
        {none, R"("DD_Cancel"(101))", "День в бизнесе \"Бизнес 1\" не открыт"},
        {closed, R"("DD_DayOpen"(101, '2026-01-30'))", "День 30.01.2026 раньше последнего закрытого дня 31.01.2026"},
        {closed, R"("DD_DayOpen"(101, '2026-01-31'))", "31.01/31.01"},
        {closed, R"("DD_DayOpen"(101, '2026-02-01'))", "01.02/31.01"},
        {closed, R"("DD_DayOpen"(101, NULL))", "Не выбран день"},
        {closed, R"("DD_DayClose"(101))", "День в бизнесе \"Бизнес 1\" не открыт"},
        {open, R"("DD_DayOpen"(101, '2026-02-03'))", "День в бизнесе уже открыт: 02.02.2026"},
        {open, R"("DD_DayClose"(101))", "-/02.02"},
        {open, R"("DD_Cancel"(101))", "-/31.01"},
        {openFirst, R"("DD_Cancel"(101))", "-/-"},
        {openFirst, R"("DD_DayClose"(101))", "-/02.02"},
    };
    for (const auto& c : cases) {
        PQclear(exec(none));
        PQclear(exec(c.state));
        const std::string refusal = failureOf("SELECT " + c.action);
        EXPECT_EQ(refusal.empty() ? dayState() : refusal, c.expected) << c.state << " " << c.action;
    }
    // Without right 10 the day is not changed.
    actAs("202");
    EXPECT_EQ(
        failure(R"(SELECT "DD_DayClose"(101))"), "У вас нет прав на операцию \"Справочники\" в бизнесе \"Бизнес 1\"");
}

// New operations take the open day; the days before it and, once closed, the
// day itself refuse changes; cancelling is refused once the day has operations.
TEST_F(AccrualTest, DayGovernsOperations)
{
    openDay("2026-02-02");
    EXPECT_EQ(scalar("SELECT op_new_date(101)::date"), "2026-02-02");
    EXPECT_EQ(failure("SELECT op_require_day_open(101, '2026-02-01 12:00')"),
        "День 01.02.2026 в бизнесе \"Бизнес 1\" закрыт");
    EXPECT_EQ(failureOf("SELECT op_require_day_open(101, '2026-02-02 12:00')"), "");
    PQclear(exec(accrualOper("1101", "100").c_str()));
    EXPECT_EQ(failure(R"(SELECT "DD_Cancel"(101))"), "Открытие дня 02.02.2026 отменить нельзя: в нем есть операции");
    PQclear(exec(R"(SELECT "DD_DayClose"(101))"));
    EXPECT_EQ(failure("SELECT op_new_date(101)"), "Операционный день бизнеса \"Бизнес 1\" не открыт");
    EXPECT_EQ(failure("SELECT op_require_day_open(101, '2026-02-02 12:00')"),
        "День 02.02.2026 в бизнесе \"Бизнес 1\" закрыт");
    EXPECT_EQ(failure(accrualOper("1101", "100")), "Операционный день бизнеса \"Бизнес 1\" не открыт");
    EXPECT_EQ(scalar(R"(SELECT count(*) FROM "DD_ClosedDayGetList"())"), "1");
}

} // namespace
