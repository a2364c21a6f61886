// The operations journal on the generated group (QRT_BENCH_OPS_DB, made by
// scripts/gen-operations through scripts/bench): "dsArc2" for one business end
// to end (svc_Qort, transport, client data set) against libpq reading a plain
// SELECT of the same rows and columns, for one month and for a period of about
// 20,000 rows; and every journal provider of one business and month.

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientDataSet.h"
#include "ProviderCatalog.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>
#include <string>

using namespace qrt;
using bench::scalar;

namespace {

// The declared, not calculated fields of a provider, as lower-case columns.
std::string columnsOf(const char* provider)
{
    std::string out;
    for (const FieldDef& f : server::findProvider(QString::fromLatin1(provider))->fields)
        if (!f.has(FieldCalculated))
            out += (out.empty() ? "" : ", ") + f.name.toLower().toStdString();
    return out;
}

struct Period {
    int business;
    QDateTime from;
    QDateTime to; // the last day, 23:59:59.999
    QString ids; // operations of the period for "dsArcBy_Ones"
};

std::string sqlTime(const QDateTime& t)
{
    return "'" + t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString() + "'";
}

// A client data set on a provider of the journal, its period set.
struct JournalClient {
    JournalClient(RpcConnection& c, const char* provider)
        : source(c)
    {
        dataSet.setSource(&source);
        dataSet.setProviderName(QString::fromLatin1(provider));
    }
    int open(const Period& p)
    {
        dataSet.close();
        dataSet.setParamIfExists(u"@id_business", p.business);
        dataSet.setParamIfExists(u"@DateFrom", p.from);
        dataSet.setParamIfExists(u"@DateTo", p.to);
        dataSet.setParamIfExists(u"@id_OperList", p.ids);
        dataSet.open();
        return dataSet.recordCount();
    }
    client::RpcProviderSource source;
    client::ClientDataSet dataSet;
};

void compare(RpcConnection& c, PGconn* direct, const Period& p, const char* path)
{
    JournalClient client(c, "dsArc2");
    const int rows = client.open(p);
    // libpq alone: the same rows and columns read from the tables through the
    // row view, with the business and period as constants.
    const std::string sql = "SELECT " + columnsOf("dsArc2") + " FROM op_journal WHERE id_business = "
        + std::to_string(p.business) + " AND NOT deleted AND datecreate >= " + sqlTime(p.from)
        + " AND datecreate <= " + sqlTime(p.to) + " ORDER BY datecreate, id_oper, is_mirr, id_operware";
    bench::fetchAllValues(direct, sql);
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { client.dataSet.open(); }, [&] { bench::fetchAllValues(direct, sql); },
        [&] { client.dataSet.close(); });
    char note[200];
    std::snprintf(note, sizeof note, "%d rows x %d fields: svc_Qort to an open data set %.0f ms, libpq %.0f ms", rows,
        int(client.dataSet.fieldCount()), r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio(path, 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    QCoreApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("journal_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // The business with the most operations and its last full month.
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QTime end(23, 59, 59, 999);
    Period month{business, QDateTime(QDate(last.year(), last.month(), 1), QTime(0, 0)), QDateTime(last, end), {}};
    month.ids = QString::fromStdString(scalar(direct,
        "SELECT string_agg(id_oper::text, ',') FROM (SELECT id_oper FROM oper WHERE id_business = "
            + std::to_string(business) + " AND datecreate >= " + sqlTime(month.from)
            + " AND datecreate <= " + sqlTime(month.to) + " ORDER BY id_oper LIMIT 120) x"));
    // The shortest period back from that day that holds about 20,000 journal rows.
    const QDate first = QDate::fromString(
        QString::fromStdString(scalar(direct,
            "SELECT min(d)::date FROM (SELECT o.datecreate::date d, sum(greatest(1, (SELECT count(*) FROM oper_ware w "
            "WHERE w.id_oper = o.id_oper))) OVER (ORDER BY o.datecreate::date DESC) n FROM oper o WHERE "
            "o.id_business = "
                + std::to_string(business) + " AND NOT o.deleted AND o.datecreate <= '"
                + last.toString(Qt::ISODate).toStdString() + " 23:59:59.999') x WHERE n <= 20000")),
        Qt::ISODate);
    const Period large{business, QDateTime(first, QTime(0, 0)), QDateTime(last, end), {}};

    int status = 0;
    {
        bench::QortServerThread qort(db);
        if (qort.port() == 0) {
            std::fprintf(stderr, "journal_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            RpcConnection c;
            c.connect({QStringLiteral("127.0.0.1"), qort.port(), QStringLiteral("svc_Qort.Qort"), {}, 5000, 600000,
                kDefaultMaxFrameSize});
            c.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")});
            compare(c, direct, month, "dsArc2 one business, one month: svc_Qort to data set vs libpq");
            compare(c, direct, large, "dsArc2 one business, about 20,000 rows: svc_Qort to data set vs libpq");
            for (const char* provider : {"dsArc2", "dsA4", "dsArcOld", "dsArcBy_Ones", "dsMinus", "dsFoget", "dsSelf",
                     "dsArc201", "dsGoodsRez"}) {
                JournalClient client(c, provider);
                int rows = 0;
                const double s = bench::seconds([&] { rows = client.open(month); });
                char note[120];
                std::snprintf(note, sizeof note, "%d rows", rows);
                bench::reportBound(
                    (std::string(provider) + " one business, one month, end to end").c_str(), "s", 1.0, s, note);
            }
        }
    }
    PQfinish(direct);
    return status;
}
