// The document list on the generated group (QRT_BENCH_OPS_DB): "dsDocByOper"
// opened into a client data set through svc_Qort and the transport, against a
// UNION of the ten document tables written by hand and read over libpq: the
// busiest business over its last full year, and one operation's documents.
// The generated group has no documents: the first run adds one to every tenth
// operation, the ten kinds in turn.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "uDM.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// One document table as both the filling and the hand-written query need it; the names are pasted
// into SQL unescaped, so they must be plain identifiers and quote-free text.
struct Table {
    const char* table;
    const char* id;
    // Empty where the table has no such column: addDocuments() then leaves it out of the insert,
    // and handUnion() looks the name up in doc_org.
    const char* org; // the issuer's name column
    const char* ext; // the counterpart column
    const char* name;
};

// The order matters: a row's position plus one is the type number that handUnion() returns and
// sorts by, and its position decides which operations addDocuments() gives it. The filling loop
// counts to ten, so the table must keep ten rows.
const Table kTables[] = {
    {"doc_account", "id_account", "orgname", "payer", "Счет"},
    {"doc_actcl", "id_actcl", "orgname1", "orgname2", "Акт взаимозачета"},
    {"doc_af", "id_af", "orgname", "bayer_name", "Счет-фактура"},
    {"doc_finalact", "id_finalact", "orgname", "customer", "Акт"},
    {"doc_invoice", "id_invoice", "orgname", "payer_name", "Накладная"},
    {"doc_pay_in", "id_pay_in", "orgname", "extinfo", "Приходный ордер"},
    {"doc_warrant", "id_warrant", "orgname", "fio", "Доверенность"},
    {"doc_wbill", "id_wbill", "orgname", "payer_name", "ТТН"},
    {"doc_whord", "id_whord", "", "payer", "Заявка на склад"},
    {"doc_upd", "id_upd", "orgname", "bayer_name", "Универсальный передаточный документ"},
};

// One document on every tenth operation of each business (once), the kinds
// in turn, dated with the operation.
bool addDocuments(PGconn* c)
{
    // Starting with a complete EXISTS lets every table in the loop be added with a plain OR in
    // front, at the price of naming doc_account twice.
    std::string any = "SELECT EXISTS (SELECT 1 FROM doc_account)";
    for (const Table& t : kTables)
        any += std::string(" OR EXISTS (SELECT 1 FROM ") + t.table + ")";
    // A single document in any of the ten tables is enough to skip the filling.
    if (scalar(c, any) == "t")
        return true;
    for (int kind = 0; kind < 10; ++kind) {
        const Table& t = kTables[kind];
        const std::string columns = std::string(t.org[0] ? t.org + std::string(", ") : "") + t.ext;
        // The counterpart repeats over 97 names: operation 200 gets number 6, as 200 % 97 = 6.
        const std::string values
            = std::string(t.org[0] ? "'Организация ' || o.id_business, " : "") + "'Контрагент ' || (o.id_oper % 97)";
        // Operations are numbered from 1 within their business. Kind 3 takes numbers 30, 130, 230
        // and so on, with document numbers 3, 13, 23; kind 0 starts at 100. The remainders 0, 10
        // ... 90 don't overlap, so no operation gets two documents.
        if (!bench::execute(c,
                std::string("INSERT INTO ") + t.table + " (id_oper, id_business, doc_num, doc_date, id_usercreator, "
                    + columns + ") "
                    + "SELECT o.id_oper, o.id_business, (o.n / 10)::text, o.datecreate, o.id_usercreator, " + values
                    + " FROM (SELECT id_oper, id_business, datecreate, id_usercreator, row_number() OVER "
                      "(PARTITION BY id_business ORDER BY id_oper) AS n FROM oper) o WHERE o.n % 100 = "
                    + std::to_string(kind * 10)))
            return false;
    }
    // Gives the planner statistics on the new rows before anything is timed.
    return bench::execute(c, "ANALYZE");
}

// The hand-written list: the same rows and order as the provider's.
std::string handUnion(const std::string& where)
{
    std::string sql;
    for (size_t i = 0; i < std::size(kTables); ++i) {
        const Table& t = kTables[i];
        // The caller's condition names its columns through the alias h, so each branch of the
        // union has to use it.
        const std::string org = t.org[0] ? std::string("h.") + t.org
                                         : "(SELECT g.orgname FROM doc_org g WHERE g.id_doc_org = h.id_doc_org)";
        sql += (i ? " UNION ALL " : "") + std::string("SELECT ") + std::to_string(i + 1) + " AS type, '" + t.name
            + "' AS docname, h." + t.id + " AS id, h.doc_date, " + org + " AS orgname, h." + t.ext
            + " AS extinfo, h.id_oper, h.doc_num FROM " + t.table + " h WHERE " + where;
    }
    // Columns 4, 1 and 3 are doc_date, type and id; the id settles the order of documents of one
    // kind on one date.
    return sql + " ORDER BY 4, 1, 3";
}

// The parameters set on the list and the condition in where must pick the same documents, or the
// two sides do different work. The close() step is there so that open() has to fetch again on the
// next run.
void compare(PGconn* direct, const char* path, ClientDataSet& list, const std::string& where)
{
    const std::string sql = handUnion(where);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { list.open(); }, [&] { bench::fetchAllValues(direct, sql); }, [&] { list.close(); });
    char note[200];
    // The libpq row count comes from one more query after the timed runs; the note shows both
    // counts, so a difference in the rows read is visible.
    std::snprintf(note, sizeof note, "%d documents (libpq %d): data set %.1f ms, libpq %.1f ms", list.recordCount(),
        bench::rowsOf(direct, sql), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("docbyoper_bench");
    // No database named means there is nothing to measure, which ends the run as a success.
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    if (!addDocuments(direct)) {
        PQfinish(direct);
        return 1;
    }
    // Ties go to the smallest id. std::stoi throws on empty text, so the group must hold at least
    // one operation.
    const int business
        = std::stoi(scalar(direct, "SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1"));
    // The year of the latest operation may be incomplete, so the one before it is taken: a last
    // operation in 2026 gives 2025.
    const int year = std::stoi(scalar(direct,
                         "SELECT extract(year FROM max(datecreate))::int FROM oper WHERE id_business = "
                             + std::to_string(business)))
        - 1;
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0));
    // BETWEEN includes both ends, so the range stops at the last millisecond of 31 December.
    const QDateTime to(QDate(year, 12, 31), QTime(23, 59, 59, 999));
    // Taken from doc_invoice so that the chosen operation is sure to have a document.
    const std::string oper
        = scalar(direct, "SELECT max(id_oper) FROM doc_invoice WHERE id_business = " + std::to_string(business));
    int status = 0;
    {
        // The server thread is declared before the client, so it is destroyed after it, and the
        // client can still reach the server while closing.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "docbyoper_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            ClientDataSet list;
            list.setSource(&dm->caSource());
            list.setProviderName(QStringLiteral("dsDocByOper"));
            // All ten kinds are switched on because the hand-written union reads all ten tables.
            for (const char* flag : {"@Doc_Account", "@Doc_ActCL", "@Doc_AF", "@Doc_FinalAct", "@Doc_Invoice",
                     "@Doc_Pay_In", "@Doc_Warrant", "@Doc_WBill", "@Doc_WHOrd", "@Doc_UPD"})
                list.setParam(QString::fromLatin1(flag), true);
            list.setParam(u"@DateFrom", from);
            list.setParam(u"@DateTo", to);
            // A null operation leaves the business and the dates as the only filters, like the
            // condition passed to compare().
            list.setParam(u"@id_Oper", QVariant());
            list.setParam(u"@id_business", business);
            compare(direct, "document list of a business, one year, data set vs libpq UNION", list,
                "h.id_business = " + std::to_string(business) + " AND h.doc_date BETWEEN " + bench::sqlTime(from)
                    + " AND " + bench::sqlTime(to));
            // The filters change places for the second measurement: the dates and the business are
            // cleared and the operation alone selects, matching h.id_oper in the SQL.
            list.close();
            list.setParam(u"@DateFrom", QVariant());
            list.setParam(u"@DateTo", QVariant());
            list.setParam(u"@id_Oper", std::stoi(oper));
            list.setParam(u"@id_business", QVariant());
            compare(direct, "documents of one operation, data set vs libpq UNION", list, "h.id_oper = " + oper);
        }
    }
    PQfinish(direct);
    return status;
}
