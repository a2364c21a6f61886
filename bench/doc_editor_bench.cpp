// The transfer document's editor on the generated group (QRT_BENCH_OPS_DB)
// through svc_Qort: a new document made from a 500-line shipment until the
// window is painted (the operation's header, its lines, their goods codes in
// one read, the number, the currency and rate lists) against libpq reading
// the header, the lines and the goods codes; and that document saved (header
// and 500 lines in one server transaction) against the same calls over libpq
// in one transaction. The shipment, of 500 goods items of its own with their
// codes, is made by the benchmark, not approved, and removed at the end.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ProcessMemory.h"
#include "uDM.h"
#include "uUPD.h"

#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

constexpr int kLines = 500;
const char* const kGoodsPrefix = "Товар УПД ";

// The shipment's id (one left by a broken run is taken again).
std::string shipment(PGconn* c)
{
    const std::string kept = scalar(c,
        std::string("SELECT w.id_oper FROM oper_ware w JOIN goods g USING (id_goods) WHERE g.name LIKE '")
            + kGoodsPrefix + "%' GROUP BY 1 HAVING count(*) = " + std::to_string(kLines) + " ORDER BY 1 LIMIT 1");
    if (!kept.empty())
        return kept;
    const std::string business = scalar(c, "SELECT id_business FROM warehouse ORDER BY id_warehouse LIMIT 1");
    if (business.empty())
        return {};
    const std::string warehouse = scalar(c, "SELECT min(id_warehouse) FROM warehouse WHERE id_business = " + business);
    const std::string repr = scalar(c, "SELECT min(id_repr) FROM repr WHERE id_business = " + business);
    const std::string category = scalar(c,
        "SELECT min(g.id_ctg_goods) FROM goods g JOIN ctg_goods k USING (id_ctg_goods) WHERE k.id_business = "
            + business);
    if (repr.empty() || category.empty())
        return {};
    if (!bench::execute(c, "BEGIN")
        || !bench::execute(c,
            "INSERT INTO goods (id_ctg_goods, name, id_measure, gtd, country, docnomcode) SELECT " + category + ", '"
                + kGoodsPrefix
                + "' || i || ', кабель силовой медный с изоляцией из поливинилхлоридного пластиката', "
                  "(SELECT min(id_measure) FROM measure), '10130010/010126/' || lpad(i::text, 7, '0'), '643', "
                  "'К-' || i FROM generate_series(1, "
                + std::to_string(kLines) + ") i"))
        return {};
    const std::string oper = scalar(c,
        "SELECT \"OP_OperAdd_v2\"(p_opervid => 1, p_id_business => " + business + ", p_id_warehouse => " + warehouse
            + ", p_id_repr => " + repr + ", p_opertypein => false)");
    if (oper.empty()
        || !bench::execute(c,
            "SELECT count(\"OP_OperWareAdd\"(" + oper + ", g.id_goods, NULL, 2, 120, 240, NULL)) FROM (SELECT id_goods "
                + "FROM goods WHERE name LIKE '" + kGoodsPrefix + "%' ORDER BY id_goods) g")
        || !bench::execute(c, "COMMIT") || !bench::execute(c, "ANALYZE goods, oper_ware"))
        return {};
    return oper;
}

// The shipment, its documents and its goods items go again.
void removeShipment(PGconn* c, const std::string& oper)
{
    bench::execute(c, "DELETE FROM doc_upd WHERE id_oper = " + oper);
    bench::execute(c, "DELETE FROM oper WHERE id_oper = " + oper);
    bench::execute(c, std::string("DELETE FROM goods WHERE name LIKE '") + kGoodsPrefix + "%'");
}

// Loaded, then shown and painted, as the opener does.
std::unique_ptr<TUPD> openNew(int oper)
{
    TDocParamz params;
    InitIDPair(params);
    params.id_Oper = oper;
    auto editor = std::make_unique<TUPD>();
    editor->resize(1400, 900);
    editor->LoadDoc(nullptr, params, nullptr, nullptr);
    editor->show();
    editor->grab();
    return editor;
}

// The window's own floor: made, shown and painted without a document; and
// that of any window of its size (a plain widget).
template <class Window> double shownAndPainted()
{
    std::vector<double> runs;
    for (int i = 0; i < 7; ++i)
        runs.push_back(bench::seconds([] {
            Window window;
            window.resize(1400, 900);
            window.show();
            window.grab();
        }));
    return bench::median(runs);
}

// The document's calls over libpq in one transaction: its header, then a
// call a line, as the server makes them.
std::string saveByHand(PGconn* c, const std::string& oper, const std::vector<std::vector<std::string>>& lines)
{
    bench::execute(c, "BEGIN");
    const std::string doc = scalar(c,
        "SELECT \"Doc_UPDAdd\"(p_id_oper => " + oper
            + ", p_doc_num => '1', p_doc_date => now()::date, p_orgname => 'ООО Ромашка', "
              "p_sender_name => 'ООО Ромашка', p_bayer_name => 'ИП Петров', p_vat => 20)");
    for (const auto& l : lines)
        bench::execute(c,
            "SELECT \"Doc_UPDWareAdd\"(p_id_upd => " + doc + ", p_warename => '" + l[0] + "', p_mesname => '" + l[1]
                + "', p_amount => 2, p_country => '643', p_gtd => '" + l[2] + "', p_summware => 240, p_warecode => '"
                + l[3] + "')");
    bench::execute(c, "COMMIT");
    return doc;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("doc_editor_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    if (scalar(direct, "SELECT count(*) FROM users WHERE login = 'bench'") == "0" && !bench::createBenchUser(direct)) {
        PQfinish(direct);
        return 1;
    }
    bench::actAsBenchUser(direct);
    const std::string oper = shipment(direct);
    if (oper.empty()) {
        std::fprintf(stderr, "doc_editor_bench: no shipment of %d lines could be made\n", kLines);
        PQfinish(direct);
        return 1;
    }
    const std::string header
        = "SELECT o.*, r.name FROM oper o LEFT JOIN repr r USING (id_repr) WHERE o.id_oper = " + oper;
    const std::string lines
        = "SELECT w.*, g.name, coalesce(m.shortname, m.name) FROM oper_ware w JOIN goods g USING (id_goods) "
          "LEFT JOIN measure m ON m.id_measure = coalesce(w.id_measure, g.id_measure) WHERE w.id_oper = "
        + oper + " ORDER BY w.id_operware";
    const std::string codes = "SELECT g.id_goods, g.gtd, g.country, g.docnomcode, g.docpricecode, g.docart, "
                              "g.docnumber FROM goods g WHERE g.id_goods IN (SELECT id_goods FROM oper_ware WHERE "
                              "id_oper = "
        + oper + ")";
    const auto byHand = [&] {
        for (const std::string* sql : {&header, &lines, &codes})
            bench::fetchAllValues(direct, *sql);
    };
    const std::string dropDocs = "DELETE FROM doc_upd WHERE id_oper = " + oper;
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "doc_editor_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            const int operId = std::stoi(oper);
            std::unique_ptr<TUPD> editor;
            int shown = 0;
            openNew(operId);
            byHand();
            const bench::RatioResult open = bench::sideBySide(
                7,
                [&] {
                    editor = openNew(operId);
                    shown = editor->cdsDocWare.recordCount();
                },
                byHand, [&] { editor.reset(); });
            const double empty = shownAndPainted<TUPD>();
            const double plain = shownAndPainted<QWidget>();
            char note[300];
            std::snprintf(note, sizeof note,
                "%d lines: window %.1f ms, libpq header, lines and codes %.1f ms; the window without a document "
                "%.1f ms, a plain widget of its size %.1f ms",
                shown, open.ours * 1e3, open.theirs * 1e3, empty * 1e3, plain * 1e3);
            bench::reportRatio(
                "new transfer document of a 500-line shipment until painted vs libpq reads", 2.0, open, note);

            // The lines as the editor saves them, for the calls by hand.
            std::vector<std::vector<std::string>> saved;
            for (int r = 0; r < editor->cdsDocWare.recordCount(); ++r) {
                const RecordRef l = editor->cdsDocWare.recordAt(r);
                saved.push_back({l.asString(u"WareName").toStdString(), l.asString(u"MesName").toStdString(),
                    l.asString(u"GTD").toStdString(), l.asString(u"WareCode").toStdString()});
            }
            bench::execute(direct, dropDocs);
            const bench::RatioResult save = bench::sideBySide(
                7,
                [&] {
                    if (!editor->SaveDoc())
                        std::fprintf(stderr, "doc_editor_bench: nothing saved\n");
                },
                [&] {
                    bench::execute(direct, "DELETE FROM doc_upd WHERE id_upd = " + saveByHand(direct, oper, saved));
                },
                [&] {
                    bench::execute(direct, dropDocs);
                    editor = openNew(operId);
                });
            const std::string written = scalar(
                direct, "SELECT count(*) FROM doc_upd_ware WHERE id_upd = " + std::to_string(editor->params().id_Doc));
            std::snprintf(note, sizeof note, "%s lines written: editor %.1f ms, libpq %.1f ms", written.c_str(),
                save.ours * 1e3, save.theirs * 1e3);
            bench::reportRatio("transfer document of 500 lines saved in one transaction vs the same calls over libpq",
                2.0, save, note);
            editor.reset();
        }
    }
    removeShipment(direct, oper);
    PQfinish(direct);
    return status;
}
