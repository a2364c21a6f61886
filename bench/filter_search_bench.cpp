// The filter server's searches on the generated group (QRT_BENCH_OPS_DB, made
// by scripts/gen-operations through scripts/bench), over the busiest business
// for one year: the list search with three conditions (a counterparty name
// "Содержит", the period, a list of counterparties) end to end to an open
// data set, and the grouped summary (counterparty and warehouse, SUM and
// COUNT), each against the same query written by hand over libpq.

#include "BenchPg.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "MervixObject.h"
#include "ProcessMemory.h"
#include "ProviderCatalog.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SearchRequest.h"
#include "ServerThread.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <string>

using namespace qrt;
using bench::scalar;

namespace {

// The model ids of the operations model the searches name.
constexpr int kRoot = 1, kCounterparty = 2, kWarehouse = 6, kDate = 1, kSum = 4, kName = 201;

// Dates travel in the request as a count of days from 30 December 1899, the zero of Delphi's
// TDateTime: 1 January 2000 becomes 36526.
QString day(const QDate& d)
{
    return QString::number(QDate(1899, 12, 30).daysTo(d));
}

// Builds the column list of the hand-written query from the provider's own fields, so that libpq
// reads the same columns. Calculated fields are skipped because they are not read from the
// database: fields A, B (calculated) and C give "a, c".
std::string journalColumns()
{
    std::string out;
    for (const FieldDef& f : server::findProvider(u"dsArc2")->fields)
        if (!f.has(FieldCalculated))
            out += (out.empty() ? "" : ", ") + f.name.toLower().toStdString();
    return out;
}

// The server address is one text, host and port joined by a comma. Host and port come from the
// environment without a default; the login falls back to qrt_app.
filtersrv::MervixSettings settingsFor(const QByteArray& db)
{
    filtersrv::MervixSettings s;
    s.database.install.dbServer = qEnvironmentVariable("QRT_PGHOST") + u',' + qEnvironmentVariable("QRT_PGPORT");
    s.database.install.catalog = QString::fromLatin1(db);
    s.database.install.login = qEnvironmentVariable("QRT_PGAPPUSER", QStringLiteral("qrt_app"));
    s.database.install.password = QStringLiteral("x");
    return s;
}

// A client data set on a search provider with its request set.
struct SearchClient {
    // Only prepares the data set; compare opens it. The connection is held by reference and must
    // outlive this object.
    SearchClient(RpcConnection& c, const char* provider, int business, const filter::SearchRequest& r)
        : source(c)
    {
        dataSet.setSource(&source);
        dataSet.setProviderName(QString::fromLatin1(provider));
        dataSet.setParam(u"@id_business", business);
        dataSet.setParam(u"@Search", filter::EncodeSearchRequest(r));
    }
    // Must stay above dataSet, which keeps a pointer to it: members are destroyed in reverse
    // order, so the source outlives the data set. The pointer also means that a copy of this
    // struct would still refer to the original's source.
    client::RpcProviderSource source;
    client::ClientDataSet dataSet;
};

void compare(RpcConnection& c, PGconn* direct, const char* provider, int business, const filter::SearchRequest& r,
    const std::string& sql, const char* path)
{
    SearchClient client(c, provider, business, r);
    // The first open is untimed: it supplies the row count for the note and, like the libpq read
    // below, takes first-read costs out of the rounds.
    client.dataSet.open();
    const int rows = client.dataSet.recordCount();
    client.dataSet.close();
    bench::fetchAllValues(direct, sql);
    // The data set is closed in the setup step, so that each round has to fetch the rows again and
    // the close is not part of the timed call.
    const bench::RatioResult res = bench::sideBySide(
        9, [&] { client.dataSet.open(); }, [&] { bench::fetchAllValues(direct, sql); },
        [&] { client.dataSet.close(); });
    char note[200];
    // The times arrive in seconds, so 0.125 is shown as 125 ms. The row count comes from the data
    // set alone, not from the libpq result.
    std::snprintf(note, sizeof note, "%d rows: svc_Mervix to an open data set %.0f ms, libpq %.0f ms", rows,
        res.ours * 1e3, res.theirs * 1e3);
    bench::reportRatio(path, 2.0, res, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("filter_search_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // Of equally busy businesses the lowest id wins, which keeps the choice the same between runs.
    const std::string business
        = scalar(direct, "SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
    // The year is that of the earliest operation in the whole table, not in the chosen business: a
    // first one on 5 March 2023 gives 1 January to 31 December 2023.
    const QDate from = QDate::fromString(
        QString::fromStdString(scalar(direct, "SELECT date_trunc('year', min(datecreate))::date FROM oper")),
        Qt::ISODate);
    const QDate to = from.addYears(1).addDays(-1);
    // Twenty counterparties of the business; the text picks those whose name holds "Контрагент 1".
    const std::string ids = scalar(direct,
        "SELECT string_agg(id_contragent::text, ';') FROM (SELECT id_contragent FROM contragent WHERE id_business = "
            + business + " ORDER BY id_contragent LIMIT 20) x");
    // The request takes the ids joined by semicolons, PostgreSQL an array literal: 3;7;9 becomes
    // '{3,7,9}'.
    const std::string idArray = "'{" + QString::fromStdString(ids).replace(u';', u',').toStdString() + "}'";
    const std::string since = "'" + from.toString(Qt::ISODate).toStdString() + "'";
    // The request names the last day itself, while the SQL compares with "less than" the day
    // after, so operations at any hour of 31 December are counted.
    const std::string until = "'" + to.addDays(1).toString(Qt::ISODate).toStdString() + "'";

    // These conditions and the WHERE clauses of both queries below must change together, or the
    // two sides measure different work. The list condition names the counterparty without an
    // attribute, since it compares ids and not a field.
    filter::SearchRequest request;
    request.general
        = {{kRoot, kDate, 9, day(from), day(to)}, {kCounterparty, kName, 13, QStringLiteral("Контрагент 1"), {}},
            {kCounterparty, std::nullopt, 19, QString::fromStdString(ids), {}}};
    // The sort is part of the query, so its cost is in the libpq time too. The pattern also
    // matches longer numbers, such as "Контрагент 10" or "Контрагент 112".
    const std::string listSql = "SELECT " + journalColumns() + " FROM op_journal WHERE id_business = " + business
        + " AND NOT deleted AND datecreate >= " + since + " AND datecreate < " + until + " AND id_contragent = ANY ("
        + idArray + ") AND contragentname ILIKE '%Контрагент 1%' ORDER BY datecreate, id_oper, is_mirr, id_operware";

    // Copies the conditions and adds only the grouping. The order of the levels corresponds to
    // GROUP BY 1, 2, and both aggregates are taken over the same field.
    filter::SearchRequest grouped = request;
    grouped.levels = {{kCounterparty, std::nullopt}, {kWarehouse, std::nullopt}};
    grouped.aggs = {{kRoot, kSum, filter::AggSum}, {kRoot, kSum, filter::AggCount}};
    // The left join keeps operations without a warehouse as a group with an empty name; those
    // without a counterparty fall out at the name condition. count(r.summoper) leaves out rows
    // where the sum is NULL.
    const std::string treeSql = "SELECT c.name, w.name, sum(r.summoper), count(r.summoper) FROM flt_oper_row r "
                                "LEFT JOIN contragent c ON c.id_contragent = r.id_contragent "
                                "LEFT JOIN warehouse w ON w.id_warehouse = r.id_warehouse WHERE r.id_business = "
        + business + " AND r.datecreate >= " + since + " AND r.datecreate < " + until + " AND r.id_contragent = ANY ("
        + idArray + ") AND c.name ILIKE '%Контрагент 1%' GROUP BY 1, 2 ORDER BY 1, 2";

    int status = 0;
    {
        const filtersrv::MervixSettings settings = settingsFor(db);
        // The settings are captured by value, as the lambda runs on the server's thread and the
        // inner one is called later, once per connecting peer. Port 0 lets the system choose a
        // free port, which the client reads from mervix.port().
        test::ServerThread mervix([settings](RpcServer& srv, QString* error) {
            srv.registerClass(QString::fromLatin1(filtersrv::TMervix::kClassName),
                [settings](const RpcPeer& peer) { return std::make_unique<filtersrv::TMervix>(settings, peer); });
            if (srv.listen(QHostAddress::LocalHost, 0))
                return true;
            *error = srv.errorString();
            return false;
        });
        if (!mervix.ok()) {
            std::fprintf(stderr, "filter_search_bench: %s\n", qPrintable(mervix.error()));
            status = 1;
        } else {
            // Declared inside the server's scope, so the connection closes before the server
            // thread ends. Both searches share it after a single login.
            RpcConnection c;
            c.connect({QStringLiteral("127.0.0.1"), mervix.port(), QString::fromLatin1(filtersrv::TMervix::kClassName),
                {}, 5000, 600000, kDefaultMaxFrameSize});
            c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
            const int bsn = std::stoi(business);
            compare(c, direct, "dsGetData2", bsn, request, listSql,
                "search, three conditions, busiest business, one year: svc_Mervix to data set vs libpq");
            compare(c, direct, "dsGetDataTree", bsn, grouped, treeSql,
                "search tree, two levels, SUM and COUNT: svc_Mervix to data set vs libpq");
        }
    }
    PQfinish(direct);
    return status;
}
