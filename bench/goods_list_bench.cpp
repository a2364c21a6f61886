// The goods list frame over 200,000 goods in 5,000 categories, through
// svc_Qort and the client data module: opening the list on a category, a
// switch to another category (path opened in the tree, goods read), the
// node "Все товары" (every goods item of the business read, with the parts
// of that time), and a typed name filter over those goods. Each is a time
// bound (aim 0.5 s). Needs the private cluster and the template database
// (scripts/bench).

#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientConfig.h"
#include "ExecModal.h"
#include "ProcessMemory.h"
#include "RefData.h"
#include "RegistrySettings.h"
#include "RpcObject.h"
#include "RpcServer.h"
#include "Shell.h"
#include "frWare.h"
#include "frWareCtgTree.h"
#include "uDM.h"
#include "uLogIn.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

using namespace qrt;
using namespace qrt::client;
using bench::connectTo;

namespace {

constexpr int kRounds = 11;
constexpr int kAllRounds = 5;

// 100 groups of 49 categories each (5,000 categories), 200,000 goods in the
// 4,900 categories below the groups; a user whose group holds every right in
// the business (a user sees only the businesses his groups hold rights in).
// Returns the business.
int generate(PGconn* c)
{
    using bench::scalar;
    const std::string bsn
        = scalar(c, "INSERT INTO business (name, num) VALUES ('Склад товаров', '77') RETURNING id_business");
    const std::string measure = scalar(c,
        "INSERT INTO measure (id_business, name, shortname) VALUES (" + bsn + ", 'штука', 'шт') RETURNING id_measure");
    scalar(c,
        "INSERT INTO ctg_goods (id_business, name) SELECT " + bsn
            + ", 'Группа ' || lpad(i::text, 3, '0') FROM generate_series(1, 100) i");
    scalar(c,
        "INSERT INTO ctg_goods (id_business, id_basectg_goods, name) SELECT " + bsn
            + ", c.id_ctg_goods, c.name || ', категория ' || j FROM ctg_goods c, generate_series(1, 49) j "
              "WHERE c.id_business = "
            + bsn);
    scalar(c,
        "WITH leaves AS (SELECT id_ctg_goods, row_number() OVER (ORDER BY id_ctg_goods) - 1 AS k "
        "FROM ctg_goods WHERE id_basectg_goods IS NOT NULL AND id_business = "
            + bsn
            + ") INSERT INTO goods (id_ctg_goods, name, barcode, price, id_measure) "
              "SELECT l.id_ctg_goods, 'Товар ' || n, 'BC' || n, n % 1000, "
            + measure + " FROM generate_series(1, 200000) n JOIN leaves l ON l.k = n % 4900");
    bench::createBenchUser(c);
    scalar(c, "ANALYZE");
    return std::stoi(bsn);
}

// The filter server's login, on a thread of its own: every login succeeds.
class FilterStandIn : public RpcObject {
public:
    CallOutcome call(const QString& member, QVariantList&) override
    {
        CallOutcome out;
        if (rpc::sameName(member, u"DoLogin"))
            out.result = 1;
        else if (!rpc::sameName(member, u"LC_SetBaseName") && !rpc::sameName(member, u"SetBaseName"))
            rpc::unknownMember(member);
        return out;
    }
};

// The filter server's stand-in on a thread of its own.
bool serveFilterStandIn(RpcServer& server, QString*)
{
    server.registerClass(
        QStringLiteral("Mervane.Mervix"), [](const RpcPeer&) { return std::make_unique<FilterStandIn>(); });
    return server.listen(QHostAddress::LocalHost, 0);
}

// Each round's seconds: setup untimed, then fn timed.
std::vector<double> roundsOf(int rounds, const std::function<void(int)>& setup, const std::function<void(int)>& fn)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        setup(i);
        times.push_back(bench::seconds([&] { fn(i); }));
    }
    return times;
}

double medianOf(int rounds, const std::function<void(int)>& setup, const std::function<void(int)>& fn)
{
    return bench::median(roundsOf(rounds, setup, fn));
}

// The database's own time for a statement (its plan executed, no rows sent).
double executionSeconds(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, ("EXPLAIN (ANALYZE, TIMING OFF, SUMMARY ON) " + sql).c_str());
    double ms = 0;
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        std::sscanf(PQgetvalue(r, i, 0), "Execution Time: %lf", &ms);
    PQclear(r);
    return ms / 1000;
}

// The parts of reading every goods item: the provider's function executed
// in the database, read through libpq (text, as the bench user), and the
// client data set opened through svc_Qort without the frame. Medians of
// kAllRounds.
struct AllGoodsParts {
    double execution = 0;
    double function = 0;
    double dataSet = 0;
};

AllGoodsParts allGoodsParts(PGconn* direct, int business)
{
    bench::actAsBenchUser(direct);
    const std::string sql = "SELECT * FROM \"PL_GoodsGetList\"(NULL, NULL, " + std::to_string(business) + ")";
    AllGoodsParts parts;
    std::vector<double> executions;
    for (int i = 0; i < kAllRounds; ++i)
        executions.push_back(executionSeconds(direct, sql));
    parts.execution = bench::median(executions);
    parts.function = medianOf(
        kAllRounds, [](int) {}, [&](int) { bench::fetchAllValues(direct, sql); });
    ClientDataSet goods;
    goods.setSource(&TDM::instance()->caSource());
    goods.setProviderName(QStringLiteral("dsGoods"));
    goods.setParam(u"@id_Ctg_Goods", QVariant());
    goods.setParam(u"@Disabled", QVariant());
    goods.setParam(u"@id_business", business);
    parts.dataSet = medianOf(
        kAllRounds, [&](int) { goods.close(); }, [&](int) { goods.open(); });
    return parts;
}

// The client logged in through svc_Qort; every measure as a bound.
int measure(quint16 qortPort, quint16 filterPort, const QByteArray& db, int business, PGconn* direct)
{
    QTemporaryDir dir;
    SetRegistryFile(dir.filePath("reg.ini"));
    SetClientIniPath(dir.filePath("Vexlor_QRT.ini"));
    QFile ini(dir.filePath("Vexlor_QRT.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(QStringLiteral("[AppServer]\nHostName=127.0.0.1\nPort=%1\nFilterPort=%2\nDBName=%3\n")
                  .arg(qortPort)
                  .arg(filterPort)
                  .arg(QString::fromLatin1(db))
                  .toUtf8());
    ini.close();
    RegKey key(QString::fromLatin1(kRegRoot));
    key.setInteger("ShowSplash", 0);
    key.setInteger("FOpenDay", 0);
    int attempts = 0;
    ExecHook<TLogInForm>::hook = [&](TLogInForm& f) {
        f.edName->setText("bench");
        f.edPassword->setText("bench");
        return ++attempts == 1;
    };
    InstallSessionDialogs();
    TDM dm;
    dm.DataModuleCreate();
    if (dm.loginFailed()) {
        std::fprintf(stderr, "goods_list_bench: the client did not log in\n");
        return 1;
    }

    const std::string ids = bench::scalar(direct,
        "SELECT string_agg(id_ctg_goods::text, ',' ORDER BY random()) FROM ctg_goods WHERE id_basectg_goods IS NOT "
        "NULL AND id_business = "
            + std::to_string(business));
    QList<int> leaves;
    for (const QString& id : QString::fromStdString(ids).split(u','))
        leaves << id.toInt();

    // Opening: the frame, its tree and the goods of one category.
    const double open = medianOf(
        5, [](int) {},
        [&](int i) {
            TfWare ware;
            ware.show();
            ware.InitWare(QVariant(), business, false, false, QVariant());
            ware.fWareCtgTree1->SelectCategory(leaves[i]);
            QCoreApplication::processEvents();
        });

    TfWare ware;
    ware.resize(1200, 800);
    ware.show();
    ware.InitWare(QVariant(), business, false, false, QVariant());
    const double change = medianOf(
        21, [](int) {},
        [&](int i) {
            ware.fWareCtgTree1->SelectCategory(leaves[10 + i]);
            QCoreApplication::processEvents();
        });
    const int perCategory = ware.dataSet()->recordCount();

    // "Все товары": every goods item of the business, chosen after a category
    // each round; then typed filters over the rows read.
    QTreeWidgetItem* all = nullptr;
    for (int i = 0; i < ware.fWareCtgTree1->TreeView1->topLevelItemCount(); ++i)
        if (ware.fWareCtgTree1->TreeView1->topLevelItem(i)->text(0) == QStringLiteral("Все товары"))
            all = ware.fWareCtgTree1->TreeView1->topLevelItem(i);
    if (!all)
        return 1;
    const std::vector<double> allRounds = roundsOf(
        kAllRounds,
        [&](int i) {
            ware.fWareCtgTree1->SelectCategory(leaves[40 + i]);
            QCoreApplication::processEvents();
        },
        [&](int) {
            ware.fWareCtgTree1->TreeView1->setCurrentItem(all);
            QCoreApplication::processEvents();
        });
    const double allGoods = bench::median(allRounds);
    const int total = ware.dataSet()->recordCount();
    const double filter = medianOf(
        kRounds, [&](int) { ware.nameFilterEdit()->clear(); },
        [&](int i) {
            ware.nameFilterEdit()->setText(QStringLiteral("товар %1").arg(1000 + 731 * i));
            QCoreApplication::processEvents();
        });
    const int filtered = ware.dataSet()->recordCount();
    const AllGoodsParts parts = allGoodsParts(direct, business);

    char note[400];
    std::snprintf(note, sizeof note, "median of 5; tree of 100 groups, one category of %d goods", perCategory);
    bench::reportBound("goods list: open on a category (5,000 categories, 200,000 goods)", "s", 0.5, open, note);
    std::snprintf(
        note, sizeof note, "median of 21 random categories, path opened in the tree, %d goods read", perCategory);
    bench::reportBound("goods list: category switch", "s", 0.5, change, note);
    std::snprintf(note, sizeof note,
        "median of %d (the first %.2f s); %d goods read; the function executed in the database %.2f s, "
        "read through libpq %.2f s; the data set alone opened through svc_Qort %.2f s",
        kAllRounds, allRounds.front(), total, parts.execution, parts.function, parts.dataSet);
    bench::reportBound("goods list: \"Все товары\" chosen", "s", 0.5, allGoods, note);
    std::snprintf(note, sizeof note, "median of %d texts over %d goods (last: %d rows)", kRounds, total, filtered);
    bench::reportBound("goods list: typed name filter", "s", 0.5, filter, note);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray templ = qgetenv("QRT_BENCH_TEMPLATE");
    if (qgetenv("QRT_PGHOST").isEmpty() || templ.isEmpty()) {
        std::printf("goods_list_bench: skipped (run through scripts/bench)\n");
        return 0;
    }
    const QByteArray db = "qrt_bench_goods_" + QByteArray::number(QCoreApplication::applicationPid());
    PGconn* admin = connectTo("postgres");
    bench::scalar(admin, ("CREATE DATABASE " + db + " TEMPLATE " + templ).toStdString());
    PGconn* direct = connectTo(db);
    const int business = generate(direct);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        test::ServerThread filter(serveFilterStandIn);
        if (qort.port() == 0 || filter.port() == 0) {
            std::fprintf(stderr, "goods_list_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            status = measure(qort.port(), filter.port(), db, business, direct);
        }
    }
    PQfinish(direct);
    bench::scalar(admin, ("DROP DATABASE IF EXISTS " + db + " WITH (FORCE)").toStdString());
    PQfinish(admin);
    return status;
}
