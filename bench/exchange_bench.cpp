// Exchange windows on the generated group (QRT_BENCH_OPS_DB), each against the
// same work over libpq: the re-index dialog's nine measurements against
// pgstatindex of those tables' indexes; re-dating 1,000 chosen operations
// through "Перенос операций" against the same OP_ReplaceDate_CH calls in one
// transaction; copying 2,000 counterparties, 4,000 representatives and 20,000
// goods in 500 categories through "Импорт данных в бизнес" against the same
// list and add calls. The first run adds the businesses "Замер переноса" (the
// operations to move) and "Источник копирования" (the source of the copy).

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "DialogService.h"
#include "ProcessMemory.h"
#include "uBsnImp.h"
#include "uOperRepl.h"
#include "uTableReIndex.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// The sizes shape data that is made once and then found by business name, so a changed value has
// no effect on a database already filled. The report titles spell the numbers out and have to be
// changed with them.
constexpr int kMoved = 1000;
constexpr int kCounterparties = 2000;
// 20 top categories × 25 sub-categories = 500, × 40 goods = 20,000 goods; with the top ones there
// are 520 categories in all.
constexpr int kTopCategories = 20;
constexpr int kSubCategories = 25; // under each top one: 500 holding goods
constexpr int kGoodsPerCategory = 40;

// A statement with text parameters; its result (the caller clears it), nullptr after an error (printed).
PGresult* run(PGconn* c, const char* sql, const std::vector<std::string>& params = {})
{
    // Holds pointers into params, which outlives the call, so no text is copied.
    std::vector<const char*> values;
    // Empty text is sent as NULL. Since rows() reads NULL as empty text, a value read from one
    // business and written to another keeps its NULL, but an empty string can't be passed as such.
    for (const std::string& p : params)
        values.push_back(p.empty() ? nullptr : p.c_str());
    // No parameter types are given, so the server infers them; that is why the statements cast, as
    // in $1::int. The final 0 asks for results as text.
    PGresult* r = PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s: %s", sql, PQresultErrorMessage(r));
        PQclear(r);
        return nullptr;
    }
    return r;
}

// Empty text stands for an error, no rows and a NULL alike. PQclear accepts the null pointer that
// run() returns after an error.
std::string one(PGconn* c, const char* sql, const std::vector<std::string>& params = {})
{
    PGresult* r = run(c, sql, params);
    std::string v = r && PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return v;
}

// Rows of a query as column name → text maps.
std::vector<std::map<std::string, std::string>> rows(PGconn* c, const char* sql, const std::vector<std::string>& params)
{
    // An error gives an empty list, the same as a query without rows. Columns are found by name
    // with at(), which throws if the query doesn't return that name; of two columns with the same
    // name the later one wins.
    std::vector<std::map<std::string, std::string>> out;
    PGresult* r = run(c, sql, params);
    if (!r)
        return out;
    for (int i = 0; i < PQntuples(r); ++i) {
        std::map<std::string, std::string> row;
        for (int f = 0; f < PQnfields(r); ++f)
            row[PQfname(r, f)] = PQgetisnull(r, i, f) ? "" : PQgetvalue(r, i, f);
        out.push_back(std::move(row));
    }
    PQclear(r);
    return out;
}

std::string businessNamed(PGconn* c, const std::string& name)
{
    // min() returns one row even when nothing matches, holding NULL, so an absent business comes
    // back as empty text. If several share the name, the oldest id is taken.
    return one(c, "SELECT min(id_business)::text FROM business WHERE name = $1", {name});
}

// "Замер переноса": 1,000 unapproved money operations on 10.03.2026.
std::string moveBusiness(PGconn* c)
{
    // Found by name on later runs and used again, so the operations keep whatever date the last
    // run left them.
    std::string id = businessNamed(c, "Замер переноса");
    if (!id.empty())
        return id;
    // The temporary table carries the new business id from statement to statement. The operations
    // join the business's representatives and accounts, so one of each is needed for one operation
    // per number; a second account would double them. Number 1 is dated 09:00:01 and priced 101,
    // and the even numbers are incoming.
    const bool made = bench::execute(c,
        R"(
BEGIN;
INSERT INTO business (name, id_currency)
SELECT 'Замер переноса', (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1);
CREATE TEMP TABLE m_bsn AS SELECT max(id_business) AS bsn FROM business WHERE name = 'Замер переноса';
INSERT INTO acc (id_business, name) SELECT bsn, 'Счет переноса' FROM m_bsn;
INSERT INTO contragent (id_business, name) SELECT bsn, 'Контрагент переноса' FROM m_bsn;
INSERT INTO repr (id_contragent, id_business, name) SELECT id_contragent, id_business, name FROM contragent
WHERE id_business = (SELECT bsn FROM m_bsn);
INSERT INTO oper (datecreate, datelocal, opervid, id_usercreator, id_business, opertypein, id_currencyoper,
                  priceoper, id_repr, id_acc, opcomment)
SELECT timestamp '2026-03-10 09:00' + i * interval '1 second', timestamp '2026-03-10 09:00', 2, u.id_user, b.bsn,
       i % 2 = 0, c.id_currency, 100 + i, r.id_repr, a.id_acc, 'Замер переноса № ' || i
FROM generate_series(1, )"
            + std::to_string(kMoved) + R"() i
CROSS JOIN m_bsn b
CROSS JOIN (SELECT min(id_user) AS id_user FROM users WHERE login = 'bench') u
CROSS JOIN (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1) c
JOIN repr r ON r.id_business = b.bsn
JOIN acc a ON a.id_business = b.bsn;
COMMIT;
)");
    if (!made) {
        // A failed statement leaves the connection inside an aborted transaction, where further
        // queries are refused until it is rolled back.
        bench::execute(c, "ROLLBACK");
        return {};
    }
    return businessNamed(c, "Замер переноса");
}

// "Источник копирования": 2,000 counterparties of two representatives each, a
// unit and its pack, 20 categories of 25 sub-categories each, 40 goods in every
// sub-category (a category holding goods has no sub-categories).
std::string copySource(PGconn* c)
{
    std::string id = businessNamed(c, "Источник копирования");
    if (!id.empty())
        return id;
    // The sub-category insert reads the table it writes to; a statement doesn't see its own new
    // rows, so just the 20 top categories are multiplied. Goods go to categories with a parent:
    // even numbers are measured in pieces, odd ones in packs of 10, so the copy has to carry over
    // both a base unit and one derived from it.
    const std::string sql = R"(
BEGIN;
INSERT INTO business (name, id_currency)
SELECT 'Источник копирования', (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1);
CREATE TEMP TABLE k_bsn AS SELECT max(id_business) AS bsn FROM business WHERE name = 'Источник копирования';
INSERT INTO contragent (id_business, name, addr)
SELECT bsn, 'Контрагент копии ' || i, 'Адрес ' || i FROM k_bsn, generate_series(1, )"
        + std::to_string(kCounterparties) + R"() i;
INSERT INTO repr (id_contragent, id_business, name, inn, bank)
SELECT c.id_contragent, c.id_business, c.name || ' / ' || j, '77' || c.id_contragent || j, 'Банк'
FROM contragent c CROSS JOIN generate_series(1, 2) j WHERE c.id_business = (SELECT bsn FROM k_bsn);
INSERT INTO measure (id_business, name, shortname) SELECT bsn, 'Штука копии', 'шт' FROM k_bsn;
INSERT INTO measure (id_business, name, shortname, id_basemeasure, koef)
SELECT id_business, 'Упаковка копии', 'уп', id_measure, 10 FROM measure WHERE name = 'Штука копии';
INSERT INTO ctg_goods (id_business, name) SELECT bsn, 'Раздел ' || i FROM k_bsn, generate_series(1, )"
        + std::to_string(kTopCategories) + R"() i;
INSERT INTO ctg_goods (id_business, id_basectg_goods, name)
SELECT c.id_business, c.id_ctg_goods, c.name || '.' || j FROM ctg_goods c CROSS JOIN generate_series(1, )"
        + std::to_string(kSubCategories) + R"() j
WHERE c.id_business = (SELECT bsn FROM k_bsn);
INSERT INTO goods (id_ctg_goods, name, shortname, id_measure)
SELECT c.id_ctg_goods, 'Товар ' || c.id_ctg_goods || '-' || j, 'Т' || j,
       (SELECT id_measure FROM measure WHERE name = CASE WHEN j % 2 = 0 THEN 'Штука копии' ELSE 'Упаковка копии' END
        AND id_business = c.id_business)
FROM ctg_goods c CROSS JOIN generate_series(1, )"
        + std::to_string(kGoodsPerCategory) + R"() j
WHERE c.id_business = (SELECT bsn FROM k_bsn) AND c.id_basectg_goods IS NOT NULL;
COMMIT;
ANALYZE;
)";
    if (!bench::execute(c, sql)) {
        // Ends the aborted transaction, so that the connection is usable again and no half-made
        // source is later found by name.
        bench::execute(c, "ROLLBACK");
        return {};
    }
    return businessNamed(c, "Источник копирования");
}

// Every right in the business for the groups of the bench user, who sees only
// the businesses his groups hold rights in.
void grantBench(PGconn* c, const std::string& bsn)
{
    // The comma pairs each of the user's groups with every row of func. ON CONFLICT DO NOTHING
    // makes the call repeatable, which matters because main() makes it on each run for businesses
    // that may already have the rights.
    PQclear(run(c,
        "INSERT INTO group_right (id_group, id_business, id_func) SELECT m.id_group, $1::int, f.id_func "
        "FROM user_group_member m JOIN users u USING (id_user), func f WHERE u.login = 'bench' ON CONFLICT DO NOTHING",
        {bsn}));
}

// A new empty target business.
std::string newTarget(PGconn* c, const char* name)
{
    // RETURNING gives the id of the row just inserted, where a search by name could find an older
    // business of the same name.
    const std::string id = one(c,
        "INSERT INTO business (name, id_currency) SELECT $1, (SELECT id_currency FROM currency WHERE base AND id_bsn "
        "IS NULL ORDER BY 1 LIMIT 1) RETURNING id_business::text",
        {name});
    // Without rights in the new business the bench user, as whom the window works, would not see
    // it.
    grantBench(c, id);
    return id;
}

// Removes a target business with what the copy made in it.
void dropTarget(PGconn* c, const std::string& bsn)
{
    // The first setup call of compareCopy() comes here with empty ids, as no target has been made
    // yet.
    if (bsn.empty())
        return;
    // Rows go before the rows they refer to: goods before categories, representatives before
    // counterparties, and the business last, once nothing shown here points to it.
    bench::execute(c, "BEGIN");
    run(c, "DELETE FROM goods WHERE id_ctg_goods IN (SELECT id_ctg_goods FROM ctg_goods WHERE id_business = $1::int)",
        {bsn});
    // Categories refer to their parents in the same table; clearing those links first lets one
    // DELETE take them in whatever order. The units below are treated the same way, as a pack
    // refers to its base unit.
    run(c, "UPDATE ctg_goods SET id_basectg_goods = NULL WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM ctg_goods WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM repr WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM contragent WHERE id_business = $1::int", {bsn});
    run(c, "UPDATE measure SET id_basemeasure = NULL WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM measure WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM group_right WHERE id_business = $1::int", {bsn});
    run(c, "DELETE FROM business WHERE id_business = $1::int", {bsn});
    bench::execute(c, "COMMIT");
}

void compareMeasuring(PGconn* direct)
{
    // The B-tree indexes of the nine tables, as the dialog's server function reads them.
    std::vector<std::string> perTable;
    // One row per table, with its index ids joined by commas, such as "16401,16405". The inner
    // joins drop a table that has no valid B-tree index, so the list can be shorter than the table
    // of tables.
    for (const auto& row : rows(direct,
             "SELECT string_agg(i.indexrelid::text, ',') AS ids FROM maintenance_table t "
             "JOIN pg_index i ON i.indrelid = t.table_name::text::regclass AND i.indisvalid "
             "JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_am am ON am.oid = ic.relam AND am.amname = 'btree' "
             "GROUP BY t.table_name",
             {}))
        perTable.push_back(row.at("ids"));
    // Built once, outside the timed call, so the measurement covers the queries and the filling of
    // the dialog but not its construction.
    TTableReIndex dialog;
    const auto ours = [&] { dialog.measure(); };
    // One query a table, as the dialog asks one measurement a table.
    const auto theirs = [&] {
        // The joined ids fit straight between the braces of an array literal; they are numbers
        // from the catalogue, so they need no quoting. LATERAL then calls pgstatindex once for
        // each index.
        for (const std::string& ids : perTable)
            PQclear(run(direct,
                ("SELECT s.* FROM unnest('{" + ids + "}'::oid[]) x(id), LATERAL pgstatindex(x.id::regclass) s")
                    .c_str()));
    };
    // One untimed pass on each side, so that neither timed side has to pay for the first reading
    // of the indexes from disk.
    ours();
    theirs();
    const bench::RatioResult r = bench::sideBySide(3, ours, theirs);
    char note[200];
    std::snprintf(note, sizeof note, "dialog %.3f s, pgstatindex over libpq %.3f s", r.ours, r.theirs);
    bench::reportRatio("Re-index dialog, nine measurements vs pgstatindex of the indexes over libpq", 2.0, r, note);
}

void compareRedating(PGconn* direct, const std::string& business)
{
    // The same operations in two forms: numbers for the dialog's constructor and text for the
    // libpq parameters, both in id order.
    QList<int> ids;
    std::vector<std::string> idTexts;
    for (const auto& row :
        rows(direct, "SELECT id_oper::text AS id FROM oper WHERE id_business = $1::int ORDER BY id_oper", {business})) {
        ids << std::stoi(row.at("id"));
        idTexts.push_back(row.at("id"));
    }
    // Each run moves every operation to the other of two days.
    int turn = 0;
    // Both sides draw from one counter, so every call, whoever makes it, gets a different day from
    // the one before: the first gives 11 March, the second 10 March, the third 11 March again.
    // With a counter for each side, one could ask for the day the other had just set, and there
    // would be nothing to move.
    const auto nextDay = [&] { return QDate(2026, 3, 10).addDays(++turn % 2); };
    const auto ours = [&] {
        // The dialog is built anew inside the timed call, so its construction counts here. The
        // date must be set before the click, which starts the move.
        TOperRepl dialog(nullptr, ids);
        dialog.setDate(nextDay());
        dialog.btMove->click();
    };
    const auto theirs = [&] {
        // An ISO date without a time, such as 2026-03-11, becomes midnight of that day in the cast
        // to timestamp.
        const std::string day = nextDay().toString(Qt::ISODate).toStdString();
        // One transaction around all the calls means one commit rather than 1,000, which is what
        // the dialog is compared with.
        bench::execute(direct, "BEGIN");
        for (const std::string& id : idTexts)
            PQclear(run(direct, R"(SELECT "OP_ReplaceDate_CH"($1::int, $2::timestamp))", {id, day}));
        bench::execute(direct, "COMMIT");
    };
    // An untimed pass on each side, the window first; as both advance the counter, the timed runs
    // go on alternating the days.
    ours();
    theirs();
    const bench::RatioResult r = bench::sideBySide(3, ours, theirs);
    char note[200];
    // The cast fits the size to %lld whatever width the list's size type has on the platform.
    std::snprintf(note, sizeof note, "%lld operations: dialog %.2f s, OP_ReplaceDate_CH over libpq %.2f s",
        static_cast<long long>(ids.size()), r.ours, r.theirs);
    bench::reportRatio(
        "Re-dating 1,000 chosen operations vs the same calls over libpq in one transaction", 2.0, r, note);
}

// The copy's calls over libpq: counterparties with representatives, then the
// goods catalogue (units, categories depth first with their goods).
void copyOverLibpq(PGconn* c, const std::string& source, const std::string& target, const std::string& user)
{
    // The user is passed along because the list functions take one, and the source is read with
    // the bench user's id as the window's session would.
    for (const auto& ca : rows(c,
             R"(SELECT id_contragent, name, addr, descr, showinroot, disabled FROM "CA_ContrAgentGetList"($1::int,
                false, NULL, NULL, $2::int))",
             {source, user})) {
        // The new counterparty's id is needed before its representatives can be added, so the
        // calls can't be batched and there is one round trip for each row.
        const std::string id
            = one(c, R"(SELECT "CA_ContrAgentAdd"($1, $2::int, NULL, false, NULL, $3::boolean, $4, $5)::text)",
                {ca.at("name"), target, ca.at("showinroot"), ca.at("addr"), ca.at("descr")});
        // Arguments are named because there are so many of them. A NULL needsend arrives here as
        // empty text and would be sent on as NULL; replacing it with "false" makes the cast chain
        // give 0.
        for (const auto& r : rows(c, R"(SELECT * FROM "CA_ReprGetList"($1::int, false, $2::int, NULL, $3::int))",
                 {ca.at("id_contragent"), source, user}))
            PQclear(run(c,
                R"(SELECT "CA_ReprAdd"(p_id_contragent => $1::int, p_isjur => $2::boolean, p_name => $3,
                    p_firstname => $4, p_middlename => $5, p_lastname => $6, p_disabled => false, p_addr => $7,
                    p_descr => $8, p_needsend => $9::boolean::int, p_bik => $10, p_bank => $11, p_accname => $12,
                    p_coraccname => $13, p_okpo => $14, p_inn => $15, p_kpp => $16))",
                {id, r.at("isjur"), r.at("name"), r.at("firstname"), r.at("middlename"), r.at("lastname"), r.at("addr"),
                    r.at("descr"), r.at("needsend").empty() ? "false" : r.at("needsend"), r.at("bik"), r.at("bank"),
                    r.at("accname"), r.at("coraccname"), r.at("okpo"), r.at("inn"), r.at("kpp")}));
    }
    // The units are read once, and the tree is walked in memory.
    const auto measures = rows(c, R"(SELECT * FROM "ADM_GetMeasures"($1::int, NULL))", {source});
    // Adds the units based on base, then calls itself for each with the new id, so a base unit
    // exists before the units that refer to it. For the source made above, the piece comes first
    // and the pack follows with the piece's new id and a factor of 10.
    std::function<void(const std::string&, const std::string&)> copyMeasures
        = [&](const std::string& base, const std::string& newBase) {
              for (const auto& m : measures) {
                  // A skipped disabled unit is never descended into, so the units based on it are
                  // left out as well.
                  if (m.at("id_basemeasure") != base || m.at("disabled") == "t")
                      continue;
                  const std::string id = one(c,
                      R"(SELECT p_new_id::text FROM "ADM_SetMeasureInfo"(NULL, 0, -1, $1, $2, $3::int, $4::int,
                    $5::float8, false, $6))",
                      {m.at("name"), m.at("shortname"), newBase, target, m.at("koef"), m.at("okei")});
                  copyMeasures(m.at("id_measure"), id);
              }
          };
    // Empty text matches the units without a base, whose NULL was read as empty, and goes out as
    // NULL for the new ones.
    copyMeasures("", "");
    const auto categories = rows(c, R"(SELECT * FROM "PL_Ctg_GoodsGetList"($1::int, -1, false))", {source});
    // Two steps from a source unit to its counterpart in the target: source id to name, then name
    // to target id. Both answers are remembered, so 20,000 goods in two units cost two name
    // queries and two unit calls.
    std::map<std::string, std::string> measureNames;
    std::map<std::string, std::string> targetMeasures;
    // Depth first: a category is added, then its goods, then its children under the new id. Each
    // call scans the whole list for children; with 520 categories that is 521 passes over 520
    // rows, about 271,000 comparisons in memory, small beside the calls to the server.
    std::function<void(const std::string&, const std::string&)> copyCategories = [&](const std::string& parent,
                                                                                     const std::string& newParent) {
        for (const auto& cat : categories) {
            if (cat.at("id_basectg_goods") != parent)
                continue;
            const std::string id = one(c, R"(SELECT "PL_Ctg_GoodsAdd"($1::int, $2::int, $3, $4, false)::text)",
                {target, newParent, cat.at("name"), cat.at("shortname")});
            // Goods are read by the source category's id and added under the new one, so both ids
            // are needed at this point.
            for (const auto& g : rows(c, R"(SELECT * FROM "PL_GoodsGetList"($1::int, false, $2::int))",
                     {cat.at("id_ctg_goods"), source})) {
                const std::string& m = g.at("id_measure");
                // Goods without a unit are left out of the copy.
                if (m.empty())
                    continue;
                // The count() test comes first because operator[] would itself create an empty
                // entry, which would then pass for a known name.
                if (!measureNames.count(m))
                    measureNames[m] = one(c, R"(SELECT name FROM "ADM_GetMeasureInfo_v2"($1::int))", {m});
                // The reference stays valid while the maps grow, as std::map doesn't move its
                // elements.
                const std::string& name = measureNames[m];
                if (!targetMeasures.count(name))
                    targetMeasures[name] = one(c, R"(SELECT "DCh_MeasureAdd"($1::int, $2)::text)", {target, name});
                PQclear(run(c, R"(SELECT "PL_GoodsAdd"($1::int, $2, $3, $4, false, $5::int, $6, $7, $8, $9, $10, $11))",
                    {id, g.at("name"), g.at("shortname"), g.at("barcode"), targetMeasures[name], g.at("gtd"),
                        g.at("country"), g.at("docnomcode"), g.at("docpricecode"), g.at("docart"), g.at("docnumber")}));
            }
            // Takes the source id to find the children and the new id to hang them under; swapping
            // the two would break the tree.
            copyCategories(cat.at("id_ctg_goods"), id);
        }
    };
    copyCategories("", "");
}

void compareCopy(PGconn* direct, const std::string& source, const std::string& user)
{
    // Shared by all the lambdas below: setup writes the ids, and the two copies read them when
    // they run, so they must be captured by reference.
    std::string ourTarget, theirTarget;
    // Gives each side an empty business of its own, removing what the earlier run filled. Handed
    // over as the preparation step, it keeps the deleting and creating out of the copy's own time,
    // and no copy meets goods or units that are already there.
    const auto setup = [&] {
        dropTarget(direct, ourTarget);
        dropTarget(direct, theirTarget);
        ourTarget = newTarget(direct, "Замер копии: окно");
        theirTarget = newTarget(direct, "Замер копии: libpq");
    };
    const auto ours = [&] {
        // The window is new for each run. The target, the source and both check boxes have to be
        // set before importClick(), which does the copying from them.
        TBsnImp window;
        window.setTarget(std::stoi(ourTarget), QStringLiteral("Замер копии: окно"));
        window.setSource(std::stoi(source), QStringLiteral("Источник копирования"));
        window.cbCA->setChecked(true);
        window.cbGoods->setChecked(true);
        window.importClick();
    };
    // Works on the other target, so neither copy touches the rows of the other.
    const auto theirs = [&] { copyOverLibpq(direct, source, theirTarget, user); };
    const bench::RatioResult r = bench::sideBySide(2, ours, theirs, setup);
    // Counted in the target left by the last run, so it has to come before the removal below. A
    // full copy gives 2000 counterparties, 4000 representatives and 20000 goods in 520 categories:
    // the 20 top ones are counted too, though they hold no goods.
    const std::string copied = one(direct,
        "SELECT (SELECT count(*) FROM contragent WHERE id_business = $1::int) || ' counterparties, ' || "
        "(SELECT count(*) FROM repr WHERE id_business = $1::int) || ' representatives, ' || "
        "(SELECT count(*) FROM goods g JOIN ctg_goods c USING (id_ctg_goods) WHERE c.id_business = $1::int) || "
        "' goods in ' || (SELECT count(*) FROM ctg_goods WHERE id_business = $1::int) || ' categories'",
        {ourTarget});
    dropTarget(direct, ourTarget);
    dropTarget(direct, theirTarget);
    char note[300];
    std::snprintf(
        note, sizeof note, "%s: window %.1f s, the same calls over libpq %.1f s", copied.c_str(), r.ours, r.theirs);
    bench::reportRatio(
        "Copy of 2,000 counterparties, 4,000 representatives, 20,000 goods vs the same calls over libpq", 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("exchange_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // Both businesses are found or made before the server and the client start, so the filling
    // isn't part of a measurement.
    const std::string moved = moveBusiness(direct);
    const std::string source = copySource(direct);
    if (moved.empty() || source.empty()) {
        PQfinish(direct);
        return 1;
    }
    // Granted before the client logs in, and on every run, because the businesses may date from an
    // earlier run.
    grantBench(direct, moved);
    grantBench(direct, source);
    // libpq acts as the bench user, whose rights the functions ask.
    const std::string user = scalar(direct, "SELECT min(id_user)::text FROM users WHERE login = 'bench'");
    // The last argument, false, keeps the setting for the whole session; with true it would end
    // with the transaction, and the later libpq calls would run without a user.
    bench::execute(direct, "SELECT set_config('qrt.id_user', '" + user + "', false)");
    // Every question is answered yes, every message taken as read.
    DialogService::setHandler([](const DialogRequest&) { return QMessageBox::Yes; });
    int status = 0;
    {
        // Declared before the client and so destroyed after it; the block closes both before the
        // direct connection is finished.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "exchange_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            // The three comparisons share the direct connection and the logged-in client and work
            // on different data, so none needs the result of another.
            compareMeasuring(direct);
            compareRedating(direct, moved);
            compareCopy(direct, source, user);
        }
    }
    PQfinish(direct);
    return status;
}
