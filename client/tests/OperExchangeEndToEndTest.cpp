// Operations moved by file on the real servers over the demo data: the
// journal's rows exported, imported into another business with the same
// names, approved; imported again, nothing new. The archive of a business
// exported, cleared and loaded back as packed records, a second load refused.

#include "ClientServerTest.h"

#include "Admin.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "ExchangeFile.h"
#include "Journal.h"
#include "RefData.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "frArc.h"
#include "uArc.h"
#include "uArcImp.h"
#include "uArcOper.h"
#include "uDM.h"
#include "uOperExp.h"
#include "uOperImp.h"

#include <QAction>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

// A business "Копия" with the currencies, accounts, warehouses, production
// units and extra parameters of business $1 under the same names.
const char* const kCopyBusiness = R"sql(
WITH b AS (INSERT INTO business (name) VALUES ('Копия') RETURNING id_business),
     c AS (INSERT INTO currency (id_bsn, name, shortname, isocode, value, rate, base)
           SELECT b.id_business, x.name, x.shortname, x.isocode, x.value, x.rate, x.base
           FROM b, currency x WHERE x.id_bsn = $1::int RETURNING id_currency, name),
     a AS (INSERT INTO acc (id_business, name) SELECT b.id_business, x.name FROM b, acc x
           WHERE x.id_business = $1::int RETURNING 1),
     w AS (INSERT INTO warehouse (id_business, name) SELECT b.id_business, x.name FROM b, warehouse x
           WHERE x.id_business = $1::int RETURNING 1),
     m AS (INSERT INTO manufact (id_business, name) SELECT b.id_business, x.name FROM b, manufact x
           WHERE x.id_business = $1::int RETURNING 1)
SELECT b.id_business || ':' || (SELECT count(*) FROM a) + (SELECT count(*) FROM w) + (SELECT count(*) FROM m)
       + (SELECT count(*) FROM c) FROM b
)sql";

// Runs export and import through the client's own classes against a live server and compares
// source and result in SQL. The first test builds a second business with the same names but
// different ids, so a match proves that references were resolved by name. The second takes a
// fingerprint of an archive, empties it, loads it back and compares the fingerprints. Both end by
// repeating the import, the first expecting no new rows and the second an error.
class OperExchangeEndToEnd : public ClientServerTest {
protected:
    // Registers the server parts these tests need before logging in. A false result means either
    // that the client could not start or that login failed fatally; the caller has nothing to do
    // but return.
    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupJournal(Catalogue());
        SetupAdmin(Catalogue());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }
};

TEST_F(OperExchangeEndToEnd, JournalRowsGoToAnotherBusinessAndAreApproved)
{
    TDM dm;
    // Closes the list windows on every way out, including a failed assertion. Being declared after
    // dm, the guard runs before dm is destroyed, so no window outlives the connection it uses.
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!start(dm))
        return;
    const std::string td = q("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    // The INSERTs sit in WITH clauses that feed on the id returned by the first one, so a single
    // statement creates the business and its lists together.
    q(kCopyBusiness, td);
    const std::string target = q("SELECT id_business FROM business WHERE name = 'Копия'");
    // The copied currencies have ids of their own, so the copy's main currency is found by the
    // name of the source's one. The second branch of the UNION supplies the source's own id for
    // the case that no name matches.
    q("UPDATE business SET id_currency = (SELECT c.id_currency FROM currency c JOIN currency s ON s.name = c.name "
      "WHERE c.id_bsn = $1::int AND s.id_currency = (SELECT id_currency FROM business WHERE id_business = $2::int) "
      "UNION ALL SELECT id_currency FROM business WHERE id_business = $2::int LIMIT 1) WHERE id_business = $1::int "
      "RETURNING 1",
        target, td);
    // Extra values of the source: "Вес" is number 1 there and number 5 in the copy
    // (matched by name and type), "Метка" text 2 in both.
    q("UPDATE oper_extdata_names SET parname = CASE WHEN type = 1 THEN 'Вес' ELSE 'Метка' END, visible = true "
      "WHERE id_business = $1::int AND ((type = 1 AND numprm = 1) OR (type = 2 AND numprm = 2)) RETURNING 1",
        td);
    q("UPDATE oper_extdata_names SET parname = CASE WHEN type = 1 THEN 'Вес' ELSE 'Метка' END, visible = true "
      "WHERE id_business = $1::int AND ((type = 1 AND numprm = 5) OR (type = 2 AND numprm = 2)) RETURNING 1",
        target);
    // Every third operation gets values derived from its own id, for example 6.0 and 'метка 12'
    // for id 12. Values landing on the wrong operation would therefore show up in the comparison.
    q("UPDATE oper SET dig1 = id_oper * 0.5, str2 = 'метка ' || id_oper WHERE id_business = $1::int AND id_oper % 3 = "
      "0 "
      "RETURNING 1",
        td);

    // The journal of the business over the whole demo period, all rows exported.
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = std::stoi(td);
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    TfArc* journal = arc->fArc1;
    // The start date has to be set before the filter is applied, since the rows to export are
    // those the filter loads.
    journal->dtFrom->setDate(Clock::today().addDays(-400));
    journal->ApplyOperFilter(-1);
    ASSERT_GT(journal->dataSet()->recordCount(), 0);
    QAction* exportAll = journal->findChild<QAction*>(QStringLiteral("aExportAll"));
    ASSERT_NE(exportAll, nullptr);
    ASSERT_TRUE(exportAll->isEnabled());
    exportAll->trigger();
    TOperExp* exp = shownWindow<TOperExp>();
    ASSERT_NE(exp, nullptr) << boxes.join(" / ").toStdString();
    const QString file = dir.filePath(QStringLiteral("Export.ads"));
    ASSERT_TRUE(exp->saveTo(file)) << boxes.join(" / ").toStdString();
    exp->close();

    OperImport first(file);
    EXPECT_FALSE(first.remote());
    EXPECT_TRUE(first.oneBusiness());
    QList<QPair<int, int>> created;
    // The error's text is put into the report, and FAIL leaves the test, so the comparisons below
    // do not run on a half-known result. created is declared outside for their use.
    try {
        created = first.run(std::stoi(target), QVariant());
    } catch (const UserError& e) {
        FAIL() << e.text().toStdString();
    }
    // One new operation per exported one (rate differences and mirror halves
    // stay home), each with the kind, day, sums, texts, extra values and
    // goods lines of its source.
    const DataPacket sent = LoadExchangeFile(file, QStringLiteral("ads"), {});
    // The expected count comes from the file itself. Title rows carry a negative id_Oper and are
    // skipped, mirror halves are skipped by their flag, and the set counts an operation with
    // several goods lines once.
    QSet<int> operations;
    for (const QVariantList& row : sent.rows)
        if (row.value(sent.fieldIndex(u"id_Oper")).toInt() > 0 && !row.value(sent.fieldIndex(u"is_Mirr")).toBool())
            operations << row.value(sent.fieldIndex(u"id_Oper")).toInt();
    EXPECT_EQ(created.size(), operations.size());
    // xch_origin pairs each new operation with its source. Accounts, warehouses, currencies and
    // the like are compared by name because their ids may differ, and the source's dig1 is set
    // against dig5, where the copy keeps "Вес". IS DISTINCT FROM treats two NULLs as equal and a
    // NULL against a value as a difference, where <> would yield NULL and drop the row from the
    // count. Goods lines are joined in a fixed order, so their storage order plays no part.
    const char* mismatches = R"(
        SELECT count(*) FROM xch_origin x JOIN oper n ON n.id_oper = x.id_oper JOIN oper s ON s.id_oper = x.id_src
        WHERE x.id_business = $1::int AND (
            row(n.opervid, n.datecreate, n.correct, n.opertypein, n.priceoper, n.koeff, n.opcomment, n.contract,
                n.imp_paybasic, n.dig5, n.str2,
                (SELECT name FROM currency WHERE id_currency = n.id_currencyoper),
                (SELECT name FROM repr WHERE id_repr = n.id_repr),
                (SELECT name FROM acc WHERE id_acc = n.id_acc),
                (SELECT name FROM warehouse WHERE id_warehouse = n.id_warehouse),
                (SELECT string_agg(g.name || ':' || w.amountoper || ':' || w.priceoper, ',' ORDER BY g.name, w.amountoper)
                 FROM oper_ware w JOIN goods g USING (id_goods) WHERE w.id_oper = n.id_oper))
            IS DISTINCT FROM
            row(s.opervid, s.datecreate, s.correct, s.opertypein, s.priceoper, s.koeff, s.opcomment, s.contract,
                s.imp_paybasic, s.dig1, s.str2,
                (SELECT name FROM currency WHERE id_currency = s.id_currencyoper),
                (SELECT name FROM repr WHERE id_repr = s.id_repr),
                (SELECT name FROM acc WHERE id_acc = s.id_acc),
                (SELECT name FROM warehouse WHERE id_warehouse = s.id_warehouse),
                (SELECT string_agg(g.name || ':' || w.amountoper || ':' || w.priceoper, ',' ORDER BY g.name, w.amountoper)
                 FROM oper_ware w JOIN goods g USING (id_goods) WHERE w.id_oper = s.id_oper)))
    )";
    // An empty join would give 0 as well; the size check above and the requirement below that
    // toApprove is not empty rule that out.
    EXPECT_EQ(q(mismatches, target), "0");

    // Approved in the order of their days, the money of each account is that of the source.
    const std::vector<std::string> toApprove = column(
        "SELECT n.id_oper FROM xch_origin x JOIN oper n ON n.id_oper = x.id_oper JOIN oper s ON s.id_oper = x.id_src "
        "WHERE x.id_business = $1::int AND s.checkdate IS NOT NULL AND NOT s.deleted ORDER BY n.datecreate, n.id_oper",
        {target.c_str()});
    ASSERT_FALSE(toApprove.empty());
    for (const std::string& id : toApprove)
        CallServer(QStringLiteral("OP_OperSetCheckDate_v2"), {std::stoi(id), dm.id_User});
    // An equal count also shows that the import had approved nothing by itself.
    EXPECT_EQ(q("SELECT count(*) FROM oper WHERE id_business = $1::int AND checkdate IS NOT NULL", target),
        std::to_string(toApprove.size()));
    // Builds one line of text per account and currency, by name and without zero sums, so two
    // businesses with different ids can be compared as plain strings.
    const char* money = R"(SELECT string_agg(a.name || ' ' || c.name || ' ' || m.summ, '; ' ORDER BY a.name, c.name)
        FROM acc a, lk_acc_movements(a.id_acc, NULL) m, currency c
        WHERE a.id_business = $1::int AND c.id_currency = m.id_currency AND m.summ <> 0)";
    EXPECT_EQ(q(money, target), q(money, td));

    // The same file again: nothing new.
    const std::string count = q("SELECT count(*) FROM oper WHERE id_business = $1::int", target);
    OperImport again(file);
    again.run(std::stoi(target), QVariant());
    EXPECT_EQ(q("SELECT count(*) FROM oper WHERE id_business = $1::int", target), count);
}

TEST_F(OperExchangeEndToEnd, ArchiveExportedClearedAndLoadedBack)
{
    TDM dm;
    if (!start(dm))
        return;
    const int td = std::stoi(q("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const QDateTime day(Clock::today().addDays(-60), QTime(0, 0));
    ASSERT_EQ(CallServer(QStringLiteral("Arc_OperAdd"), {td, day, dm.id_User}).toInt(), 1);
    // An archive without rows would survive any round trip, so at least one archived record is
    // demanded. The number also serves the last check of the test.
    const std::string archived = q("SELECT count(*) FROM op_arc_oper WHERE id_business = $1::int", std::to_string(td));
    ASSERT_GT(std::stoi(archived), 0);
    // Reduces the whole archive to one hash. The fixed sort order makes it independent of the
    // order in which rows are read, and id_op_arc is part of it, so the records must come back
    // under their old ids.
    const char* list = R"(SELECT md5(string_agg(concat_ws('|', id_op_arc, id_oper, datecreate, opervid, pricefinoper,
                              id_acc, id_repr, checkdate, id_userchecker, id_goods, amountoper, priceoper, dig1, str1,
                              opcomment), E'\n' ORDER BY id_op_arc, id_operware)) FROM "Arc_OldOperList"($1::int, -1, -1))";
    const std::string before = q(list, std::to_string(td));

    const QStringList files = ExportArchive(nullptr, td, dir.filePath(QStringLiteral("Архив.aex")));
    ASSERT_FALSE(files.isEmpty());
    ASSERT_EQ(CallServer(QStringLiteral("Arc_OperClear"), {td}).toInt(), 1);
    // With the table empty, whatever the comparison below finds can only have come from the files.
    EXPECT_EQ(q("SELECT count(*) FROM op_arc_oper WHERE id_business = $1::int", std::to_string(td)), "0");
    try {
        ImportArchiveFiles(files);
    } catch (const UserError& e) {
        FAIL() << e.text().toStdString();
    }
    EXPECT_EQ(q(list, std::to_string(td)), before);

    try {
        ImportArchiveFiles(files);
        // A non-fatal failure, so that the final count is still checked when the second load is
        // wrongly accepted.
        ADD_FAILURE() << "a second load went through";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "При импорте архива операций произошла ошибка Попытка повторно импортировать операцию");
    }
    // The refused load must leave exactly the records of the first one, neither doubled nor
    // removed.
    EXPECT_EQ(q("SELECT count(*) FROM op_arc_oper WHERE id_business = $1::int", std::to_string(td)), archived);
}

} // namespace
