// The control lists on the generated group (QRT_BENCH_OPS_DB): each list's
// window (offscreen) read for the busiest business and its last full month
// end to end (svc_Qort, transport, data set, user list, journal grid model)
// against libpq running the same database call with the same values as the
// same user; the note adds the read with the window's paint.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "ProcessMemory.h"
#include "frArc.h"
#include "frRptFrame.h"
#include "uOperList.h"

#include <QApplication>
#include <QDateEdit>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// The call each list makes, with the values the window sends.
std::string sameCall(ControlList list, int business, const QDate& from, const QDate& to)
{
    const std::string bsn = std::to_string(business);
    // Both bounds go in as quoted text, and the upper one ends at 23:59:59.999 so that the
    // operations of the last day stay in: 1 to 31 March 2025 gives p_datefrom => '2025-03-01',
    // p_dateto => '2025-03-31 23:59:59.999'.
    const std::string days = "p_datefrom => '" + from.toString(Qt::ISODate).toStdString() + "', p_dateto => '"
        + to.toString(Qt::ISODate).toStdString() + " 23:59:59.999'";
    // The text passed in starts right after p_deleted =>, so its first word is that argument's
    // value and what follows the comma adds named arguments: "false, p_koeff => -1" becomes
    // p_deleted => false, p_koeff => -1.
    const auto journal = [&](const std::string& filter) {
        return "\"UN_ArcBy_Old\"(" + bsn + ", " + days + ", p_deleted => " + filter + ")";
    };
    const std::map<ControlList, std::string> calls = {
        {ControlList::Del, journal("true")},
        {ControlList::Corr, journal("false, p_correct => true")},
        {ControlList::Empty, journal("false, p_opervid => 0")},
        {ControlList::HasViza, journal("false, p_hasviza => true")},
        {ControlList::NotHasViza, journal("false, p_hasviza => false")},
        {ControlList::Zatrata, journal("false, p_koeff => -1")},
        {ControlList::Rate, journal("false, p_opervid => -1")},
        {ControlList::Minus, "\"UN_ArcMinusOper\"(" + bsn + ", true, " + days + ")"},
        {ControlList::Foget, "\"UN_ArcFogetOper\"(" + bsn + ", " + days + ")"},
        {ControlList::Self, "\"UN_ArcSelfOper\"(" + bsn + ", " + days + ")"},
    };
    // at() throws for a list that has no entry above, so a new control list needs its call here
    // before the bench can run it.
    return "SELECT * FROM " + calls.at(list);
}

void compareList(const ControlListDef& def, PGconn* direct, int business, const QDate& from, const QDate& to)
{
    TOperList window(def);
    window.resize(1400, 900);
    window.show();
    TfRptFrame* f = window.fRptFrame1;
    // The frame's filter must hold the same business and dates as the SQL text before the first
    // reload, or the two sides would read different rows.
    f->fBsnSelector1->SetBsnID(business);
    f->dtFrom->setDate(from);
    f->dtTo->setDate(to);
    const std::string sql = sameCall(def.list, business, from, to);
    // One reload with its paint and one libpq fetch go untimed first, so that first-use work on
    // either side stays out of the ratio.
    window.reload();
    window.grab();
    bench::fetchAllValues(direct, sql);
    const bench::RatioResult r = bench::sideBySide(
        7, [&] { window.reload(); }, [&] { bench::fetchAllValues(direct, sql); });
    // The paint is timed apart from the ratio: the median of three reloads with a grab goes into
    // the note, while r.ours covers the reload alone.
    std::vector<double> painted;
    for (int i = 0; i < 3; ++i)
        painted.push_back(bench::seconds([&] {
            window.reload();
            window.grab();
        }));
    const int rows = int(f->cdsUser.recordAt(f->cdsUser.recordCount() - 1).asInteger(u"Cnt"));
    char note[240];
    std::snprintf(note, sizeof note, "%d rows (libpq %s): window %.0f ms, with its paint %.0f ms; libpq %.0f ms", rows,
        scalar(direct, "SELECT count(*) FROM (" + sql + ") x").c_str(), r.ours * 1e3, bench::median(painted) * 1e3,
        r.theirs * 1e3);
    const std::string path = std::string("control list \"") + def.caption
        + "\", busiest business, one month: window read vs the same call over libpq";
    bench::reportRatio(path.c_str(), 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Qt picks its platform plugin while QApplication is built, so the variable has to be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("control_lists_bench");
    // No database name ends the run with 0, which a caller sees as success, not as a failed bench.
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    const auto [business, last] = bench::busiestBusinessLastMonth(direct);
    const QDate from(last.year(), last.month(), 1);
    // libpq acts as the same user as the window.
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        // The block ends the client module and then the server thread, in reverse order of
        // declaration, before the direct connection is closed.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0) {
            std::fprintf(stderr, "control_lists_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else if (!bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "control_lists_bench: the client did not log in\n");
            status = 1;
        } else {
            for (const ControlListDef& def : ControlListDefs())
                compareList(def, direct, business, from, last);
        }
    }
    PQfinish(direct);
    return status;
}
