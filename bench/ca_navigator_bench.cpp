// The counterparty navigator over one business of 50,000 counterparties in
// 50 groups and 100,000 representatives, through svc_Qort: the time from
// initialising the navigator on the full list to its first paint (server
// read, data set open, model, the first counterparty's representatives), a
// typed name filter, and a counterparty dropped onto another group (the
// move, the tree's counts and the list read again). Needs the private
// cluster (scripts/bench).

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "DataGrid.h"
#include "frCAGroupList.h"
#include "frCaNavigator.h"
#include "frCntrAgentList.h"
#include "uDM.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

using namespace qrt;
using namespace qrt::client;

namespace {

// Sizes the filled table and is the row count the list must show in every round. The note at the
// end of main spells out 50,000 and 100,000 by hand, so a new value here has to be carried there
// too.
constexpr int kCounterparties = 50000;
// The round number also picks the group that takes the drop, item 2 + round of the tree's top
// level. Five rounds reach items 2 to 6, so a higher count needs as many more groups.
constexpr int kRounds = 5;

// A statement of the benchmark's set-up, false when it fails.
bool run(PGconn* c, const QByteArray& sql)
{
    return bench::execute(c, sql.toStdString());
}

// One business with its groups, counterparties and two representatives
// each, and the bench user with every right in it.
bool fill(PGconn* c)
{
    // Joined with && because the later inserts read the rows of the earlier ones, and the first
    // failure ends the chain. The selects take every row of business, so the row counts hold only
    // while this business is the sole one. Group ids must run without gaps: the lowest id plus i %
    // 50 puts counterparties 50, 100 and so on into the first group and gives 1,000 to a group.
    // ANALYZE comes last, so that the planner has statistics of the filled tables.
    return run(c, "INSERT INTO business (name, shortname, num) VALUES ('Большой бизнес', 'ББ', '900')")
        && run(c,
            "INSERT INTO ca_group (id_business, name) SELECT b.id_business, 'Группа ' || g "
            "FROM business b, generate_series(1, 50) g")
        && run(c,
            "INSERT INTO contragent (id_business, id_cagroup, name) "
            "SELECT b.id_business, (SELECT min(id_cagroup) FROM ca_group) + i % 50, 'Контрагент ' || i "
            "FROM business b, generate_series(1, "
                + QByteArray::number(kCounterparties) + ") i")
        && run(c,
            "INSERT INTO repr (id_contragent, id_business, isjur, name) "
            "SELECT c.id_contragent, c.id_business, true, c.name || ' представитель ' || k "
            "FROM contragent c, generate_series(1, 2) k")
        && bench::createBenchUser(c) && run(c, "ANALYZE");
}

} // namespace

int main(int argc, char** argv)
{
    // Has to stand before QApplication, which picks the platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray templ = qgetenv("QRT_BENCH_TEMPLATE");
    // Without a cluster or a template there is nothing to measure, and the exit code 0 keeps a
    // skipped run from counting as a failure.
    if (qgetenv("QRT_PGHOST").isEmpty() || templ.isEmpty()) {
        std::printf("ca_navigator_bench: skipped (run through scripts/bench)\n");
        return 0;
    }
    // The process id keeps runs going on at the same time in databases of their own. The admin
    // connection stays on "postgres", since a database cannot be dropped by a session that is
    // connected to it.
    const QByteArray db = "qrt_bench_ca_" + QByteArray::number(QCoreApplication::applicationPid());
    PGconn* admin = bench::connectTo("postgres");
    if (!run(admin, "CREATE DATABASE " + db + " TEMPLATE " + templ))
        return 1;
    PGconn* direct = bench::connectTo(db);
    int status = fill(direct) ? 0 : 1;
    PGresult* r = PQexec(direct, "SELECT id_business FROM business WHERE num = '900'");
    // The value is read only after a successful fill, when the row with num '900' exists. It
    // becomes a number before PQclear frees the text.
    const int business = status == 0 ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    if (status == 0) {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        std::vector<double> open, filter, regroup;
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "ca_navigator_bench: no login %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            for (int round = 0; round < kRounds; ++round) {
                // A new navigator in each round, built and sized before the clock starts, so that
                // the opening has no rows left from the round before.
                TfCaNavigator nav;
                nav.resize(1200, 800);
                open.push_back(bench::seconds([&] {
                    nav.InitNavigator(QVariant(), business, QVariant(), QVariant(), false, true, -1, true);
                    nav.fCAGroupList1->SelectGroup(-2);
                    // Renders the widgets into a pixmap at once, so the paint falls inside the
                    // measured time without an event loop.
                    nav.grab();
                }));
                // A short list would open faster and give a flattering time. A wrong count ends
                // the rounds, and status 1 also holds back the report.
                if (nav.fCntrAgentList1->cdsCAgent()->recordCount() != kCounterparties) {
                    std::fprintf(stderr, "ca_navigator_bench: the list holds %d counterparties\n",
                        nav.fCntrAgentList1->cdsCAgent()->recordCount());
                    status = 1;
                    break;
                }
                QLineEdit* edit = nav.fCntrAgentList1->nameFilterEdit();
                filter.push_back(bench::seconds([&] {
                    // Four texts, each followed by its own paint. The total is divided by 4, so a
                    // round adds the mean time of one key.
                    for (const char* typed : {"к", "ко", "кон", "контрагент 1234"}) {
                        edit->setText(QString::fromUtf8(typed));
                        nav.grab();
                    }
                }) / 4);
                // Emptied outside the measured time, so the drop is timed with no name typed.
                edit->clear();
                QTreeWidgetItem* target = nav.fCAGroupList1->tree()->topLevelItem(2 + round);
                // dropOn() is called only after this check accepts the current selection, so a
                // refused drop is not timed as a move.
                if (!nav.fCAGroupList1->canDropOn(target, nav.fCntrAgentList1->grid()->view())) {
                    std::fprintf(stderr, "ca_navigator_bench: the drop is refused\n");
                    status = 1;
                    break;
                }
                regroup.push_back(bench::seconds([&] {
                    nav.fCAGroupList1->dropOn(target);
                    nav.grab();
                }));
            }
        }
        if (status == 0) {
            char note[200];
            // The medians are in seconds: the two in the note are turned into milliseconds, while
            // the opening is reported in seconds against its bound of 1.0.
            std::snprintf(note, sizeof note,
                "50,000 counterparties, 100,000 representatives; typed filter %.0f ms a key, regroup by a drop "
                "%.0f ms",
                bench::median(filter) * 1000, bench::median(regroup) * 1000);
            bench::reportBound("counterparty navigator: full list to first paint", "s", 1.0, bench::median(open), note);
        }
        // The client goes while the server thread still runs; qort itself ends with the block,
        // before the database is dropped.
        dm.reset();
    }
    PQfinish(direct);
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    run(admin, "DROP DATABASE IF EXISTS " + db + " WITH (FORCE)");
    PQfinish(admin);
    return status;
}
