// The libpq layer and the member pattern against a scratch database.

#include "PgSession.h"
#include "MemberCall.h"
#include "QrtValue.h"
#include "TestDatabase.h"

#include <cmath>
#include <limits>
#include <ostream>

// Runs the session and member layers against a live scratch PostgreSQL database, checking both
// what a call returns and what it leaves stored. The fixture keeps two connections: helper SQL
// goes through one, calls under test through the session's own, so a row count shows just what the
// session has committed. Session tests bind values, read results, fail on purpose and drop
// functions or connections from outside. Member tests sit on the same fixture and add a captured
// log and a switchable login, so that each failure can be matched with its answer, its raised
// message and its log entry.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;
using qrt::test::DatabaseTest;

namespace {

// Fills the four fields that the tests here set at creation and leaves the others at their
// defaults. A test that needs a prefix, a time-out, a result column or binding by position changes
// the returned copy before running it.
CallSpec spec(const char* proc, QList<CallParam> params, CallResult result, FailureRule rule = FailureRule::LogReturn)
{
    CallSpec c;
    c.procedure = QString::fromUtf8(proc);
    c.params = std::move(params);
    c.result = result;
    c.failure = rule;
    return c;
}

// Gives each test an empty t_log and three small functions: one that writes, one that raises and
// one that waits. The exec() and scalar() helpers don't share the session's connection, so
// functions they create are committed before the session calls them.
class SessionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so this one
        // has to check for itself. Going on without a database would dereference db in params().
        if (!db)
            return;
        // The primary key matters: inserting the same number twice is how several tests provoke an
        // error that PostgreSQL itself raises.
        PQclear(exec("CREATE TABLE t_log (v integer PRIMARY KEY)"));
        PQclear(exec("CREATE FUNCTION t_add(p_v integer) RETURNS integer LANGUAGE sql AS "
                     "$$ INSERT INTO t_log VALUES (p_v) RETURNING v $$"));
        // The default lets tests call it with no argument at all. DETAIL and HINT are set so that
        // a message carrying more than the primary text would fail the exact comparisons below.
        PQclear(exec("CREATE FUNCTION t_fail(p_v integer DEFAULT NULL) RETURNS integer LANGUAGE plpgsql AS $$ BEGIN "
                     "RAISE EXCEPTION 'Отказано %', p_v USING DETAIL = 'secret detail', HINT = 'hint'; END $$"));
        // Selecting 1 from pg_sleep gives an integer once the wait is over, so a call that was not
        // cut short can be recognised by its result.
        PQclear(exec("CREATE FUNCTION t_sleep(p_s float8) RETURNS integer LANGUAGE sql AS "
                     "$$ SELECT 1 FROM pg_sleep(p_s) $$"));
        session.connect(params());
    }

    PgConnectParams params() const
    {
        PgConnectParams p;
        p.host = cluster.host;
        p.port = cluster.port;
        p.user = cluster.user;
        p.dbname = db->name();
        return p;
    }

    // Read outside the session's connection, so rows of a transaction still open there do not
    // count. The answer is text, hence comparisons with "0" or "2".
    std::string count() { return scalar("SELECT count(*) FROM t_log"); }

    // GoogleTest builds a new fixture object for each test, so every test starts with its own
    // signature cache and learns nothing from functions of the same name in an earlier one.
    PgSession session{std::make_shared<SignatureCache>()};
};

TEST_F(SessionTest, ValuesRoundTripInTheConvention)
{
    // The quotes keep the capitals in the name; PostgreSQL would fold an unquoted T_Echo to
    // t_echo, and the session is asked for the exact spelling. Each column returns one argument
    // unchanged, so a difference must come from binding or reading.
    PQclear(exec("CREATE FUNCTION \"T_Echo\"(p_i4 integer, p_i2 smallint, p_i8 bigint, p_n numeric(19,4), "
                 "p_ts timestamp(3), p_d date, p_b boolean, p_f float8, p_t varchar, p_by bytea, p_null integer) "
                 "RETURNS TABLE (i4 integer, i2 smallint, i8 bigint, n numeric(19,4), ts timestamp(3), d date, "
                 "b boolean, f float8, t varchar, by bytea, nl integer) LANGUAGE sql AS "
                 "$$ SELECT p_i4, p_i2, p_i8, p_n, p_ts, p_d, p_b, p_f, p_t, p_by, p_null $$"));
    // The last millisecond of a leap day: rounding up to a second or shifting forward by a time
    // zone would move it to 1 March.
    const QDateTime ts = dateTimeValue(QDate(2024, 2, 29), QTime(23, 59, 59, 999)).toDateTime();
    // The length is given because the data begins with a zero byte; taken as a C string it would
    // be empty. The quote characters would also show a mistake in escaping.
    const QByteArray bytes("\x00\x01\xff'\"", 5);
    // 1 << 40 does not fit 32 bits, and 0.1 has no exact binary form, so narrowing or printing
    // with too few digits would show. The text contains a quote followed by SQL, which must arrive
    // as plain text.
    const QList<NamedArg> args = {
        {"p_i4", QVariant::fromValue(qint32(-7))},
        {"P_I2", QVariant::fromValue(qint16(12))}, // names match without letter case
        {"p_i8", QVariant::fromValue(qint64(1) << 40)},
        {"p_n", decimalValue(*Decimal::fromString(u"-12.5"))},
        {"p_ts", QVariant(ts)},
        {"p_d", QVariant(QDate(2023, 1, 31))},
        {"p_b", QVariant(true)},
        {"p_f", QVariant(0.1)},
        {"p_t", QVariant(QStringLiteral("Рога'; DROP TABLE t_log; --"))},
        {"p_by", QVariant(bytes)},
        {"p_null", missingValue()},
    };
    const ResultSet r = session.callFunction("T_Echo", args);
    ASSERT_EQ(r.rows.size(), 1);
    const auto& row = r.rows[0];
    // The kind is checked apart from the number, because toInt() would also convert a value that
    // came back with another type.
    EXPECT_EQ(valueKind(row[0]), ValueKind::Int32);
    EXPECT_EQ(row[0].toInt(), -7);
    EXPECT_EQ(valueKind(row[1]), ValueKind::Int16);
    EXPECT_EQ(valueKind(row[2]), ValueKind::Int64);
    EXPECT_EQ(row[2].toLongLong(), qint64(1) << 40);
    EXPECT_EQ(valueKind(row[3]), ValueKind::Decimal);
    EXPECT_EQ(row[3].value<Decimal>(), *Decimal::fromString(u"-12.5"));
    EXPECT_TRUE(sameValue(row[4], QVariant(ts)));
    // The column has no time zone; its value must come back marked as UTC, not as the local time
    // of the machine running the test.
    EXPECT_EQ(row[4].toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(row[5].toDate(), QDate(2023, 1, 31));
    EXPECT_EQ(valueKind(row[6]), ValueKind::Bool);
    EXPECT_TRUE(row[6].toBool());
    EXPECT_DOUBLE_EQ(row[7].toDouble(), 0.1);
    EXPECT_EQ(row[8].toString(), "Рога'; DROP TABLE t_log; --");
    EXPECT_EQ(row[9].toByteArray(), bytes);
    EXPECT_TRUE(isNull(row[10]));
    // Had the text argument been run as SQL, t_log would be gone and this query would fail instead
    // of answering zero.
    EXPECT_EQ(count(), "0");
}

TEST_F(SessionTest, ValuesCrossToTheParameterType)
{
    // In SQL, joining text with NULL gives NULL, so the expected string can appear only when all
    // three arguments were bound to real values.
    PQclear(exec("CREATE FUNCTION t_cross(p_b boolean, p_i integer, p_d date) RETURNS text LANGUAGE sql AS "
                 "$$ SELECT p_b::text || ' ' || p_i::text || ' ' || p_d::text $$"));
    struct Case {
        QVariant b, i, d;
        const char* expected;
    };
    const QDateTime ts = dateTimeValue(QDate(2024, 3, 1), QTime(13, 0)).toDateTime();
    // Each row converts three foreign types at once. In the first, -1 becomes true because it is
    // not zero, true becomes 1, and the timestamp loses its 13:00. The number 3.0 and the decimal
    // 4.00 pass as integers since nothing is left after the point.
    const std::vector<Case> cases = {
        {QVariant(-1), QVariant(true), QVariant(ts), "true 1 2024-03-01"},
        {QVariant(0), QVariant(3.0), QVariant(QDate(2024, 1, 2)), "false 3 2024-01-02"},
        {QVariant(1), decimalValue(*Decimal::fromString(u"4.00")), QVariant(QDate(2024, 1, 2)), "true 4 2024-01-02"},
        {QVariant("true"), QVariant("42"), QVariant("2024-05-06"), "true 42 2024-05-06"},
    };
    for (const auto& c : cases) {
        const ResultSet r = session.callFunction("t_cross", {{"p_b", c.b}, {"p_i", c.i}, {"p_d", c.d}});
        EXPECT_EQ(r.rows[0][0].toString(), c.expected);
    }
    try {
        // The two omitted parameters have no defaults, yet the bad value is what gets reported.
        // The message names the parameter in the client's form, @i, not as p_i. FAIL() returns
        // from the test and throws no DbError, so the handler below cannot swallow it.
        session.callFunction("t_cross", {{"p_i", QVariant("x1")}});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Value);
        EXPECT_EQ(e.message(), "Неверное значение параметра @i: нужно целое число");
    }
}

// Values that would be cut, rounded or stored as something else fail the
// call and name the argument; nothing reaches the function.
TEST_F(SessionTest, ArgumentsThatWouldLoseSomethingAreRefused)
{
    // No key or NOT NULL here: the accepted values are stored more than once, with NULL in the
    // other four columns.
    PQclear(exec("CREATE TABLE t_vals (i integer, s smallint, f float8, t text, b boolean)"));
    PQclear(
        exec("CREATE FUNCTION t_keep(p_i integer, p_s smallint, p_f float8, p_t text, p_b boolean) "
             "RETURNS integer LANGUAGE sql AS $$ INSERT INTO t_vals VALUES (p_i, p_s, p_f, p_t, p_b) RETURNING 1 $$"));
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* arg;
        QVariant value;
        const char* problem; // "" when accepted
    };
    // The range cases go past their types: 40000 is over the smallint limit of 32767, and 1 << 40
    // is over that of integer. Text "NaN" is refused as not a number, with another message than a
    // double that is NaN. Bytes are not taken for text or for a number, even when they would be
    // readable. Outer spaces and a zero fraction lose nothing, so " 8 " and 8.0 pass.
    const std::vector<Case> cases = {
        {"p_i", QVariant(8.5), "@i: нужно целое число"},
        {"p_i", QVariant(QStringLiteral("abc")), "@i: нужно целое число"},
        {"p_i", QVariant(QByteArray("\x08", 1)), "@i: нужно целое число"},
        {"p_i", QVariant(qint64(1) << 40), "@i: целое число вне допустимого диапазона"},
        {"p_i", decimalValue(*Decimal::fromString(u"8.5")), "@i: нужно целое число"},
        {"p_s", QVariant(40000), "@s: целое число вне допустимого диапазона"},
        {"p_f", QVariant(std::nan("")), "@f: число не может быть NaN или бесконечностью"},
        {"p_f", QVariant(inf), "@f: число не может быть NaN или бесконечностью"},
        {"p_f", QVariant(-inf), "@f: число не может быть NaN или бесконечностью"},
        {"p_f", QVariant(QStringLiteral("NaN")), "@f: нужно число"},
        {"p_t", QVariant(QStringLiteral("admin") + QChar(0) + QStringLiteral("zzz")),
            "@t: текст содержит символ с кодом 0"},
        {"p_t", QVariant(QByteArray("admin")), "@t: нужен текст"},
        {"p_b", QVariant(QStringLiteral("может быть")), "@b: нужно логическое значение"},
        {"p_i", QVariant(QStringLiteral(" 8 ")), ""},
        {"p_i", QVariant(8.0), ""},
        {"p_f", QVariant(QStringLiteral("2.5")), ""},
        {"p_b", QVariant(-1), ""},
    };
    for (const Case& c : cases) {
        // Both ways of passing arguments run the same cases, so a check made in one path and
        // forgotten in the other would show.
        for (const bool positional : {false, true}) {
            try {
                if (positional) {
                    // The list repeats the parameter order of t_keep; a change in the function's
                    // declaration must be made here and in the named branch too.
                    const int at = QStringList{"p_i", "p_s", "p_f", "p_t", "p_b"}.indexOf(QLatin1String(c.arg));
                    QVariantList args(5, nullValue());
                    args[at] = c.value;
                    session.callPositional("t_keep", args);
                } else {
                    QList<NamedArg> args;
                    for (const char* name : {"p_i", "p_s", "p_f", "p_t", "p_b"})
                        args.append({name, name == std::string(c.arg) ? c.value : nullValue()});
                    session.callFunction("t_keep", args);
                }
                // Reached only when the call went through, so a case that expects a refusal fails
                // here. An accepted case that is refused fails in the handler instead, where its
                // empty problem cannot match the full message.
                EXPECT_STREQ(c.problem, "") << qPrintable(debugText(c.value));
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), DbError::Kind::Value);
                EXPECT_EQ(e.message(), QStringLiteral("Неверное значение параметра ") + QString::fromUtf8(c.problem))
                    << qPrintable(debugText(c.value));
            }
        }
    }
    // Four accepted cases, each called by name and by position, give eight rows; a refused call
    // that still reached the function would raise the number.
    EXPECT_EQ(scalar("SELECT count(*) FROM t_vals"), "8");
    // string_agg skips NULL, so just the two integer cases count, and both " 8 " and 8.0 must have
    // been stored as 8.
    EXPECT_EQ(scalar("SELECT string_agg(DISTINCT i::text, ',') FROM t_vals"), "8");
}

// Messages the functions raise reach the client as they are; the system's
// own errors as a plain Russian text, with the detail kept for the log.
TEST_F(SessionTest, SystemErrorsReachTheClientAsAPlainText)
{
    PQclear(exec("CREATE FUNCTION t_div(p_v integer) RETURNS integer LANGUAGE sql AS $$ SELECT 1 / p_v $$"));
    // PL/pgSQL does not look up the helper when the function is created, so the error comes at the
    // call. A function in plain SQL would already be refused by CREATE FUNCTION.
    PQclear(exec("CREATE FUNCTION t_call(p_v integer) RETURNS integer LANGUAGE plpgsql AS "
                 "$$ BEGIN RETURN no_such_helper(p_v); END $$"));
    struct Case {
        const char* func;
        const char* shown;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"t_fail", "Отказано 1", "Отказано 1"},
        {"t_div", "Неверное значение данных", "division by zero [22012]"},
        {"t_call", "Внутренняя ошибка сервера базы данных", "no_such_helper(integer) does not exist"},
    };
    for (const Case& c : cases) {
        try {
            // Only t_div gets the zero it needs to fail. The name is turned into a std::string so
            // that its characters are compared and not two pointers.
            session.callPositional(c.func, {QVariant(c.func == std::string("t_div") ? 0 : 1)});
            FAIL() << c.func;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.shown)) << c.func;
            EXPECT_TRUE(e.logText().contains(QString::fromUtf8(c.logged))) << qPrintable(e.logText());
        }
    }
    try {
        // Here the failure comes from the name itself. The client must not see which function was
        // looked for, while the log must say it.
        session.callFunction("no_such_function", {});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("no_such_function")));
        EXPECT_TRUE(e.logText().contains(QStringLiteral("no_such_function")));
    }
}

TEST_F(SessionTest, EmptyNullAndMissingBindAsNull)
{
    PQclear(exec("CREATE FUNCTION t_isnull(p_a integer, p_b text, p_c date) RETURNS integer LANGUAGE sql AS "
                 "$$ SELECT (p_a IS NULL)::int + (p_b IS NULL)::int + (p_c IS NULL)::int $$"));
    // An invalid QVariant, an explicit null and a missing value each add 1, so any sum below 3
    // means that one of them arrived as something else.
    const ResultSet r
        = session.callFunction("t_isnull", {{"p_a", QVariant()}, {"p_b", nullValue()}, {"p_c", missingValue()}});
    EXPECT_EQ(r.rows[0][0].toInt(), 3);
}

TEST_F(SessionTest, ErrorsKeepOnlyThePrimaryMessageAndTheirClass)
{
    try {
        session.callFunction("t_fail", {{"p_v", QVariant(5)}});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Database);
        EXPECT_EQ(e.message(), "Отказано 5");
    }
    try {
        // The last argument is the time-out in seconds: 1 against a wait of 3. The call must end
        // with its own error kind, so that callers can tell it from a refusal by the function.
        session.callFunction("t_sleep", {{"p_s", QVariant(3.0)}}, 1);
        FAIL() << "no time-out";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Timeout);
    }
    // The next call runs under its own time-out, not the short one.
    EXPECT_EQ(session.callFunction("t_sleep", {{"p_s", QVariant(1.2)}}).rows[0][0].toInt(), 1);
    EXPECT_THROW(session.callFunction("no_such_function", {}), DbError);
    EXPECT_THROW(session.callFunction("t_add", {{"p_nope", QVariant(1)}}), DbError);
}

TEST_F(SessionTest, SignatureIsReloadedWhenTheFunctionChanged)
{
    // This call makes the session learn the signature. The function is then replaced over the
    // other connection, so the session can find out only by itself.
    session.callFunction("t_add", {{"p_v", QVariant(1)}});
    PQclear(exec("DROP FUNCTION t_add(integer)"));
    PQclear(exec("CREATE FUNCTION t_add(p_v integer, p_w integer) RETURNS integer LANGUAGE sql AS "
                 "$$ INSERT INTO t_log VALUES (p_v + p_w) RETURNING v $$"));
    // p_w is unknown to the signature learnt before; the result 1 + 10 = 11 shows that the new one
    // was read and not that the name was refused.
    EXPECT_EQ(session.callFunction("t_add", {{"p_v", QVariant(1)}, {"p_w", QVariant(10)}}).rows[0][0].toInt(), 11);
    PQclear(exec("DROP FUNCTION t_add(integer, integer)"));
    PQclear(exec("CREATE FUNCTION t_add(p_x integer) RETURNS integer LANGUAGE sql AS "
                 "$$ INSERT INTO t_log VALUES (p_x) RETURNING v $$"));
    // By position there is no unknown name to give the change away: one value now meets a
    // remembered signature of two inputs, and the call must still succeed.
    EXPECT_EQ(session.callPositional("t_add", {QVariant(20)}).rows[0][0].toInt(), 20);
}

// Rows of a table type count as the function's table columns; its inputs stay inputs.
TEST_F(SessionTest, RowTypeColumnsAreTableColumns)
{
    PQclear(exec("CREATE TABLE t_row (id integer, name varchar(20), gone text, sum float8)"));
    // PostgreSQL keeps a dropped column in its catalog, marked as dropped, so a signature built
    // from the catalog has to leave it out.
    PQclear(exec("ALTER TABLE t_row DROP COLUMN gone"));
    PQclear(exec("CREATE FUNCTION t_rows(p_id integer DEFAULT NULL) RETURNS SETOF t_row LANGUAGE sql AS "
                 "$$ SELECT * FROM t_row WHERE id = p_id $$"));
    const auto sig = session.signature("t_rows");
    QStringList columns;
    // Mode and name are joined so that order, role and spelling are compared at once: i stands
    // before an input, t before a table column.
    for (const FuncArg& a : sig->args)
        columns << QString(QLatin1Char(a.mode)) + u' ' + a.name;
    EXPECT_EQ(columns.join(u','), "i p_id,t id,t name,t sum");
    EXPECT_EQ(sig->inputs().size(), 1);
}

TEST_F(SessionTest, FailedCallInsideTransactionDoesNotDoomIt)
{
    // After an error PostgreSQL refuses further statements in a transaction until it is rolled
    // back, wholly or to a savepoint. The last insert can therefore work only if each failed call
    // was undone by itself, be it a raised message, a duplicate key or a time-out.
    session.begin();
    session.callFunction("t_add", {{"p_v", QVariant(1)}});
    EXPECT_THROW(session.callFunction("t_fail", {}), DbError);
    EXPECT_THROW(session.callFunction("t_add", {{"p_v", QVariant(1)}}), DbError); // duplicate key
    EXPECT_THROW(session.callFunction("t_sleep", {{"p_s", QVariant(3.0)}}, 1), DbError);
    session.callFunction("t_add", {{"p_v", QVariant(2)}});
    EXPECT_EQ(count(), "0"); // not visible before the commit
    session.commit();
    // The rows are 1 and 2: the first insert survived the three failures after it, and the
    // duplicate of 1 added nothing.
    EXPECT_EQ(count(), "2");

    session.begin();
    session.callFunction("t_add", {{"p_v", QVariant(3)}});
    session.rollback();
    EXPECT_EQ(count(), "2");
}

TEST_F(SessionTest, TransactionMisuseIsRefused)
{
    try {
        session.commit();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Usage);
        EXPECT_EQ(e.message(), "Нет активной транзакции");
    }
    EXPECT_THROW(session.rollback(), DbError);
    session.begin();
    // The refused second begin must leave the first transaction as it was; the insert and commit
    // that follow prove it.
    EXPECT_THROW(session.begin(), DbError); // no nesting
    session.callFunction("t_add", {{"p_v", QVariant(1)}});
    session.commit();
    EXPECT_EQ(count(), "1");
}

TEST_F(SessionTest, LostConnectionIsItsOwnClassAndRollsBack)
{
    session.begin();
    session.callFunction("t_add", {{"p_v", QVariant(1)}});
    // Ends every other connection to the scratch database, which includes the session's. Its own
    // process is spared, or the helper connection could not count rows afterwards.
    PQclear(exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                 "AND pid <> pg_backend_pid()"));
    try {
        session.callFunction("t_add", {{"p_v", QVariant(2)}});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
    }
    // The flag drops as soon as the loss is noticed. The server has already discarded the
    // uncommitted row, so the count below is zero.
    EXPECT_FALSE(session.inTransaction());
    EXPECT_EQ(count(), "0");
}

TEST_F(SessionTest, BinaryResultsReadAsTheTextOnes)
{
    // The rows collect limits and special values: smallest and largest integers, NaN, infinities,
    // NULLs and empty strings. PostgreSQL's binary dates count from 2000-01-01, so there are days
    // on both sides of it. The largest oid does not fit a signed 32-bit number, and .9995 is finer
    // than a millisecond, which both readers must treat alike.
    PQclear(exec("CREATE FUNCTION t_kinds() RETURNS TABLE (i2 smallint, i4 integer, i8 bigint, f8 float8, "
                 "n numeric, d date, ts timestamp(3), tx text, bp char(3), vc varchar, by bytea, b boolean, o oid) "
                 "LANGUAGE sql AS $$ VALUES "
                 "((-32768)::smallint, -2147483648, -9223372036854775808, -0.1::float8, 0::numeric, "
                 "date '0001-01-01', timestamp '1999-12-31 23:59:59.9995', 'Текст', 'ab', '', '\\x00ff'::bytea, "
                 "true, 4294967295::oid), "
                 "(32767::smallint, 2147483647, 9223372036854775807, 1e300, -12345678901234.56789012, "
                 "date '9999-12-31', timestamp '2024-02-29 13:14:15.678', '', 'абв', 'x', ''::bytea, false, 0), "
                 "(0::smallint, 0, 0, 'NaN', 'NaN', 'infinity', '-infinity', NULL, NULL, NULL, NULL, NULL, NULL), "
                 "(1::smallint, 1, 1, 'Infinity', 0.000100, '-infinity', 'infinity', 'a', 'a', 'a', 'a', true, 1), "
                 "(2::smallint, 2, 2, 5e-324, 123456789012345678901234567890123456789.5, date '2000-01-01', "
                 "timestamp '1969-12-31 23:59:59.999', 'b', 'b', 'b', 'b', false, 2), "
                 "(3::smallint, 3, 3, 1, 10000.0001, date '1970-01-01', timestamp '2000-01-01', 'c', 'c', 'c', "
                 "'c', true, 3) $$"));
    // The two calls differ only in the last argument, so a difference in the rows comes from the
    // format. The result handle is a temporary that ends with the statement.
    const ResultSet text = toResultSet(session.queryPositional("t_kinds", {}, 30, false).get());
    const ResultSet binary = toResultSet(session.queryPositional("t_kinds", {}, 30, true).get());
    ASSERT_EQ(text.rows.size(), 6);
    // Checked before the loop, because the loop uses the text result's row numbers to index the
    // binary one.
    ASSERT_EQ(binary.rows.size(), text.rows.size());
    for (qsizetype r = 0; r < text.rows.size(); ++r)
        for (qsizetype c = 0; c < text.columns.size(); ++c) {
            const QVariant& a = text.rows[r][c];
            const QVariant& b = binary.rows[r][c];
            // NaN is not equal to itself, so such a pair is accepted separately, and only when
            // both readings are doubles and both are NaN.
            const bool bothNaN = valueKind(a) == ValueKind::Double && valueKind(b) == ValueKind::Double
                && std::isnan(a.toDouble()) && std::isnan(b.toDouble());
            EXPECT_TRUE(bothNaN || sameValue(a, b))
                << "row " << r << " column " << text.columns[c].toStdString() << ": " << debugText(a).toStdString()
                << " / " << debugText(b).toStdString();
        }
}

TEST_F(SessionTest, PreparedCallFollowsAFunctionWhoseResultChanged)
{
    PQclear(exec("CREATE FUNCTION t_shape() RETURNS TABLE (a integer) LANGUAGE sql AS $$ SELECT 1 $$"));
    // This first call lets the session prepare the statement. PostgreSQL refuses to run a prepared
    // statement once its result columns have changed, so the second call must notice and prepare
    // it again.
    EXPECT_EQ(session.callPositional("t_shape", {}).columns.size(), 1);
    PQclear(exec("DROP FUNCTION t_shape()"));
    PQclear(exec("CREATE FUNCTION t_shape() RETURNS TABLE (a integer, b text) LANGUAGE sql AS $$ SELECT 2, 'b' $$"));
    const ResultSet r = session.callPositional("t_shape", {});
    ASSERT_EQ(r.columns.size(), 2);
    EXPECT_EQ(r.rows[0][1].toString(), "b");
    // The same inside a client transaction, which the failed first try does not doom.
    session.begin();
    // These go through the session's own connection, since the change has to happen inside the
    // open transaction.
    session.execInternal("DROP FUNCTION t_shape()");
    session.execInternal("CREATE FUNCTION t_shape() RETURNS TABLE (c text) LANGUAGE sql AS $$ SELECT 'c' $$");
    EXPECT_EQ(session.callPositional("t_shape", {}).rows[0][0].toString(), "c");
    session.callFunction("t_add", {{"p_v", QVariant(5)}});
    session.commit();
    // The insert after the changed call was committed, so the transaction was still usable.
    EXPECT_EQ(count(), "1");
}

TEST_F(SessionTest, TimeOutIsSetAgainWhenARollbackUndidIt)
{
    // 1 s in force, then 30 s set inside a transaction that is rolled back:
    // the server is back at 1 s, so the next 30 s call must set it again.
    session.callFunction("t_sleep", {{"p_s", QVariant(0.0)}}, 1);
    session.begin();
    // The zero wait makes this call only a way to change the time-out inside the transaction. The
    // rollback takes the server's setting back, and what the session remembers must follow.
    session.callFunction("t_sleep", {{"p_s", QVariant(0.0)}});
    session.rollback();
    // 1.3 seconds is longer than the restored limit of 1, so the call would be cut off if the
    // session believed that 30 was still in force.
    EXPECT_EQ(session.callFunction("t_sleep", {{"p_s", QVariant(1.3)}}).rows[0][0].toInt(), 1);
}

// After a lost connection the next call connects again, with the session's
// settings; a client transaction that was open is reported lost until the
// client ends it.
TEST_F(SessionTest, LostConnectionIsReopenedOnTheNextCall)
{
    // The second argument, true, makes an unset variable read as NULL rather than fail, so a
    // setting lost in reconnecting would show as a wrong value.
    PQclear(
        exec("CREATE FUNCTION t_me() RETURNS text LANGUAGE sql AS $$ SELECT current_setting('qrt.id_user', true) $$"));
    session.setSessionVariable("qrt.id_user", "42");
    const char* kill = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid()";
    PQclear(exec(kill));
    try {
        // The call that meets the broken connection is reported and not repeated by the session;
        // its row would otherwise make the same insert below a duplicate.
        session.callFunction("t_add", {{"p_v", QVariant(1)}});
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
        EXPECT_EQ(e.message(), "Соединение с базой данных потеряно");
    }
    // No new connect and no new setSessionVariable come before this: the session has reopened the
    // connection and set 42 again by itself.
    EXPECT_EQ(session.callFunction("t_me", {}).rows[0][0].toString(), "42");
    EXPECT_EQ(session.callFunction("t_add", {{"p_v", QVariant(1)}}).rows[0][0].toInt(), 1);

    session.begin();
    session.callFunction("t_add", {{"p_v", QVariant(2)}});
    PQclear(exec(kill));
    EXPECT_THROW(session.callFunction("t_add", {{"p_v", QVariant(3)}}), DbError);
    // Twice, because one report must not clear the state: running later calls outside the
    // transaction would store half of the client's work.
    for (int i = 0; i < 2; ++i) {
        try {
            session.callFunction("t_add", {{"p_v", QVariant(4)}});
            FAIL();
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Connection);
            EXPECT_EQ(e.message(), "Соединение с базой данных было потеряно, начатая транзакция отменена");
        }
    }
    // Commit cannot succeed, as the work is gone, but it counts as the client ending the
    // transaction, so the next call runs on a new connection.
    EXPECT_THROW(session.commit(), DbError);
    EXPECT_EQ(session.callFunction("t_add", {{"p_v", QVariant(5)}}).rows[0][0].toInt(), 5);
    EXPECT_EQ(count(), "2"); // 1 and 5
}

// ---------------------------------------------------------------- member pattern

class MemberTest : public SessionTest {
protected:
    // Builds on the session's tables and functions, then collects log entries in memory so that
    // tests can count them and read their text.
    void SetUp() override
    {
        SessionTest::SetUp();
        if (!db)
            return;
        old = logger.setSink([this](const LogEntry& e) { entries.push_back(e); });
        // Packs both users into one number, checker * 1000 + user, with -100 and -1 for NULL.
        // Checker 3 without a user gives 2999, so one integer tells which of the two was filled.
        PQclear(exec("CREATE FUNCTION \"T_Who\"(p_id_user integer, p_id_userchecker integer DEFAULT NULL) "
                     "RETURNS integer LANGUAGE sql AS $$ SELECT coalesce(p_id_userchecker, -100) * 1000 + "
                     "coalesce(p_id_user, -1) $$"));
        PQclear(exec("CREATE FUNCTION \"T_Row\"(p_barcode text) RETURNS TABLE (id integer, name text) "
                     "LANGUAGE sql AS $$ SELECT 42, 'Товар' WHERE p_barcode = '123' $$"));
    }

    QVariant user = QVariant::fromValue(qint32(3));
    bool logged = true;
    TEventLogger logger{"test"};
    TEventLogger::Sink old;
    std::vector<LogEntry> entries;
    // The two lambdas read user and logged at the time of the call, so a test can change them
    // halfway. The member stands last because it uses the session and the logger, which must be
    // constructed before it.
    MemberCall call{session, [this] { return user; }, [this] { return logged; }, logger};
};

TEST_F(MemberTest, FailureRules)
{
    struct Case {
        FailureRule rule;
        QString prefix;
        bool logged;
        QString raised; // empty: answers the failure value
    };
    // LogReturn answers -1 and LogNothing an invalid value, both after logging. The raising rules
    // differ in whether an entry is written, and the prefix goes into the raised message but not
    // into the log.
    const std::vector<Case> cases = {
        {FailureRule::LogReturn, {}, true, {}},
        {FailureRule::LogNothing, {}, true, {}},
        {FailureRule::LogRaise, {}, true, "Отказано 9"},
        {FailureRule::LogRaise, "Ошибка при создании - ", true, "Ошибка при создании - Отказано 9"},
        {FailureRule::RaiseNoLog, {}, false, "Отказано 9"},
    };
    for (const auto& c : cases) {
        entries.clear();
        // The client's name @v must find the parameter p_v.
        CallSpec s = spec("t_fail", {{"@v", QVariant(9)}}, CallResult::ReturnValue, c.rule);
        s.prefix = c.prefix;
        QVariantList args;
        if (c.raised.isEmpty()) {
            const QVariant r = call.run(s, args);
            if (c.rule == FailureRule::LogReturn)
                EXPECT_EQ(r.toInt(), -1);
            else
                EXPECT_FALSE(r.isValid());
        } else {
            try {
                call.run(s, args);
                ADD_FAILURE() << "no error";
            } catch (const RpcError& e) {
                EXPECT_EQ(e.kind(), RpcError::Kind::Server);
                EXPECT_EQ(e.message(), c.raised);
            }
        }
        // Fatal on purpose: the lines below read the first entry and need it to exist.
        ASSERT_EQ(entries.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(entries[0].text, "t_fail Отказано 9");
            EXPECT_EQ(entries[0].category, 0);
            EXPECT_EQ(entries[0].id, 0);
        }
    }
}

TEST_F(MemberTest, ParametersResultsAndTheActingUser)
{
    QVariantList args;
    EXPECT_EQ(call.run(spec("t_add", {{"@V", QVariant(77)}}, CallResult::ReturnValue), args).toInt(), 77);

    // An unknown parameter follows the failure rule; SetParamIfExists skips it.
    CallSpec wrong = spec("t_add", {{"@V", QVariant(78)}, {"@Old", QVariant(1)}}, CallResult::One);
    // The refusal has to come before the insert; otherwise the next call, with the same 78, would
    // hit the primary key.
    EXPECT_EQ(call.run(wrong, args).toInt(), -1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].text.startsWith("t_add "));
    wrong.params[1].ifExists = true;
    EXPECT_EQ(call.run(wrong, args).toInt(), 1);
    EXPECT_EQ(count(), "2");

    // The acting user comes from the login, whatever the client sent; Null stays Null.
    const CallSpec who = spec("T_Who", {{"@id_UserChecker", call.actingUser(QVariant(7))}}, CallResult::ReturnValue);
    // The client sent 7 but the login is 3, and p_id_user is not given: 3 * 1000 - 1 = 2999.
    EXPECT_EQ(call.run(who, args).toInt(), 3 * 1000 - 1);
    const CallSpec clear = spec("T_Who", {{"@id_UserChecker", call.actingUser(nullValue())}}, CallResult::ReturnValue);
    EXPECT_EQ(call.run(clear, args).toInt(), -100 * 1000 - 1);
    call.PrepareProc("T_Who");
    // Nothing was set between the two calls, so the 3 in the sum is the logged-in user, filled in
    // as p_id_user without being asked for.
    EXPECT_EQ(call.ExecProcResult(), -100 * 1000 + 3);

    // By position: the first inputs whatever their names.
    CallSpec pos = spec("T_Who", {{{}, QVariant(5)}, {{}, QVariant(6)}}, CallResult::ReturnValue);
    pos.byPosition = true;
    EXPECT_EQ(call.run(pos, args).toInt(), 6005);

    // First row, out arguments, and the failure value when no row comes back.
    CallSpec row = spec("T_Row", {{"@BarCode", QVariant("123")}}, CallResult::Field);
    row.open = true;
    row.field = "ID";
    // Output 0 takes the column Name into args[0], so the argument list must already have a place
    // for it. Column names match without letter case.
    row.outputs = {{0, "Name"}};
    args = {QVariant()};
    EXPECT_EQ(call.run(row, args).toInt(), 42);
    EXPECT_EQ(args[0].toString(), "Товар");
    row.params[0].value = "999";
    args = {QVariant("kept")};
    // With no row the call counts as failed and the argument keeps what the caller had in it.
    EXPECT_EQ(call.run(row, args).toInt(), -1);
    EXPECT_EQ(args[0].toString(), "kept");
    row.result = CallResult::OneIfNoRow;
    EXPECT_EQ(call.run(row, args).toInt(), 1);
    EXPECT_EQ(call.FindGoodsByBarCode("T_Row", QVariant("123")), 42);
    EXPECT_EQ(call.FindGoodsByBarCode("T_Row", QVariant("0")), -1);
}

TEST_F(MemberTest, SharedRoutines)
{
    try {
        call.DeleteByID(QVariant(5), "t_fail");
        FAIL();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.message(), "Ошибка при удалении - Отказано 5");
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "t_fail Отказано 5");
    // t_add only serves as a function that succeeds; the ID reaches it although its parameter is
    // called p_v.
    EXPECT_EQ(call.DeleteByID(QVariant(5), "t_add"), 1);
    EXPECT_EQ(count(), "1");

    PQclear(exec("CREATE FUNCTION t_link(p_a integer, p_b integer) RETURNS integer LANGUAGE sql AS "
                 "$$ INSERT INTO t_log VALUES (p_a * 100 + p_b) RETURNING 1 $$"));
    EXPECT_TRUE(call.LinkObjects("t_link", QVariant(1), QVariant(2)));
    // The same pair gives the key 1 * 100 + 2 = 102 again. The duplicate is answered with false
    // and not raised.
    EXPECT_FALSE(call.LinkObjects("t_link", QVariant(1), QVariant(2)));
    EXPECT_EQ(scalar("SELECT max(v) FROM t_log"), "102");

    PQclear(exec("CREATE FUNCTION t_ctg(p_id_ctg integer) RETURNS TABLE (defprice numeric(19,4), "
                 "id_currency integer) LANGUAGE sql AS $$ SELECT 10.5, 2 WHERE p_id_ctg = 1 $$"));
    QVariant price = 1, cur = 1;
    EXPECT_EQ(call.GetCtgDefs("t_ctg", QVariant(1), price, cur), 1);
    EXPECT_EQ(price.value<Decimal>(), *Decimal::fromString(u"10.5"));
    EXPECT_EQ(cur.toInt(), 2);
    EXPECT_EQ(call.GetCtgDefs("t_ctg", QVariant(2), price, cur), -1);
    // Unlike the out arguments of run(), the price is cleared when no row is found, so the
    // defaults of category 1 cannot stay behind for category 2.
    EXPECT_FALSE(price.isValid());
}

TEST_F(MemberTest, TimeoutAndRefusalBeforeLogin)
{
    CallSpec slow = spec("t_sleep", {{"@s", QVariant(3.0)}}, CallResult::One, FailureRule::LogRaise);
    slow.timeoutSec = 1;
    QVariantList args;
    try {
        call.run(slow, args);
        FAIL();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::DatabaseTimeout);
    }

    // From here on the login check answers no. A call through run() follows its failure rule, -1
    // with a log entry, while PrepareProc raises; neither writes a row.
    logged = false;
    entries.clear();
    EXPECT_EQ(call.run(spec("t_add", {{"@V", QVariant(1)}}, CallResult::ReturnValue), args).toInt(), -1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].text.startsWith("t_add "));
    EXPECT_THROW(call.PrepareProc("t_add"), RpcError);
    EXPECT_EQ(count(), "0");
}

} // namespace
