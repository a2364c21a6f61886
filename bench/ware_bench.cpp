// The warehouse editor on the generated group (QRT_BENCH_OPS_DB): a shipment
// of 500 goods lines (made here, unapproved) opened offscreen until its grid
// and sums are painted, against the same editor opened on a shipment of one
// line plus libpq reading the 500 lines' header and lines (what the window's
// own build and paint cost is on both sides); its save after every price
// changed, against the same function calls over libpq in one transaction; the
// stock check of its lines against the same query over libpq; and one typed
// quantity's sums, which must not read the lines again.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "ProcessMemory.h"
#include "frExtDataVal.h"
#include "frOperWare.h"
#include "uOperWare.h"
#include "uUnivOper_v2.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

constexpr int kLines = 500;

// A shipment of `count` lines of the busiest business from its first
// warehouse to its first representative, not approved (removed at the end by
// its comment).
int makeShipment(PGconn* c, int count)
{
    const std::string business = scalar(c, "SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
    const std::string id = scalar(c,
        "INSERT INTO oper (datecreate, datelocal, opervid, id_usercreator, id_business, opertypein, id_currencyoper, "
        "id_repr, id_warehouse, opcomment) SELECT localtimestamp(3), localtimestamp(3), 1, "
        "(SELECT min(id_user) FROM users WHERE login = 'bench'), b.id_business, false, b.id_currency, "
        "(SELECT min(id_repr) FROM repr WHERE id_business = b.id_business), "
        "(SELECT min(id_warehouse) FROM warehouse WHERE id_business = b.id_business), 'ware_bench' "
        "FROM business b WHERE b.id_business = "
            + business + " RETURNING id_oper");
    bench::execute(c,
        "INSERT INTO oper_ware (id_oper, id_goods, id_measure, amountoper, priceoper, realkoef) "
        "SELECT "
            + id + ", g.id_goods, g.id_measure, 1 + i % 3, 100 + i, 1 FROM generate_series(0, "
            + std::to_string(count - 1)
            + ") i JOIN LATERAL (SELECT g.id_goods, g.id_measure FROM goods g JOIN ctg_goods c USING (id_ctg_goods) "
              "WHERE c.id_business = "
            + business + " ORDER BY g.id_goods OFFSET i % 200 LIMIT 1) g ON true");
    return std::stoi(id);
}

TOperParamz paramsOf(int id)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = id;
    return p;
}

// A value as libpq's text parameter; nullptr for Null.
struct TextParams {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    explicit TextParams(const QVariantList& list)
    {
        texts.reserve(size_t(list.size()));
        for (const QVariant& v : list) {
            if (v.isNull() || !v.isValid())
                texts.emplace_back();
            else if (v.typeId() == QMetaType::Bool)
                texts.emplace_back(v.toBool() ? "true" : "false");
            else if (v.typeId() == QMetaType::QDateTime)
                texts.emplace_back(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString());
            else
                texts.emplace_back(v.toString().toStdString());
        }
        for (qsizetype i = 0; i < list.size(); ++i)
            values.push_back(list.at(i).isNull() || !list.at(i).isValid() ? nullptr : texts[size_t(i)].c_str());
    }
};

bool call(PGconn* c, const std::string& sql, const QVariantList& args)
{
    TextParams p(args);
    PGresult* r = PQexecParams(c, sql.c_str(), int(p.values.size()), nullptr, p.values.data(), nullptr, nullptr, 0);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

std::string placeholders(qsizetype n)
{
    std::string s;
    for (qsizetype i = 1; i <= n; ++i)
        s += (i > 1 ? "," : "") + std::string("$") + std::to_string(i);
    return s;
}

// The editor opened, shown and painted on an operation.
std::unique_ptr<TOperWare> openShown(int id)
{
    auto w = std::make_unique<TOperWare>();
    w->resize(1200, 900);
    w->Initialize(nullptr, paramsOf(id));
    w->show();
    w->grab();
    return w;
}

void compareOpen(PGconn* direct, int id, int oneLine)
{
    const std::string header = "SELECT * FROM \"OP_OperGetProp_v2\"(" + std::to_string(id) + ", false)";
    const std::string lines = "SELECT * FROM \"OP_OperGetWare_v2\"(" + std::to_string(id) + ")";
    std::unique_ptr<TOperWare> w;
    std::unique_ptr<TOperWare> small;
    double window = 0;
    double reads = 0;
    const bench::RatioResult r = bench::sideBySide(
        9, [&] { w = openShown(id); },
        [&] {
            window += bench::seconds([&] { small = openShown(oneLine); });
            reads += bench::seconds([&] {
                bench::fetchAllValues(direct, header);
                bench::fetchAllValues(direct, lines);
            });
        },
        [&] {
            w.reset();
            small.reset();
        });
    char note[240];
    std::snprintf(note, sizeof note,
        "%d lines, sum %.2f: editor shown %.1f ms; one-line editor shown %.1f ms + libpq %.1f ms (means)", kLines,
        w->fOperWare1->GetLinesSum().toDouble(), r.ours * 1e3, window / 9 * 1e3, reads / 9 * 1e3);
    bench::reportRatio(
        "warehouse editor, 500 lines, open until grid and sums shown vs one-line editor + libpq", 1.5, r, note);
}

// Every price one up, as the user would type them.
void raisePrices(ClientDataSet& lines)
{
    lines.disableControls();
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.setValue(u"PriceOper", lines.asFloat(u"PriceOper") + 1);
        lines.post();
    }
    lines.enableControls();
}

void compareSave(PGconn* direct, int id)
{
    TOperWare w;
    w.Initialize(nullptr, paramsOf(id));
    TfOperWare* f = w.fOperWare1;
    ClientDataSet& lines = *f->lines();
    const std::string editHeader = "SELECT \"OP_OperEdit_v2\"(" + placeholders(80) + ")";
    const std::string readVersion = "SELECT rowversion FROM \"OP_OperRowVersion\"(" + std::to_string(id) + ")";
    const std::string editLine = "SELECT \"OP_OperWareEdit\"(" + placeholders(7) + ")";
    // The calls the save makes, with the values it sends.
    const auto direct_save = [&] {
        const ClientDataSet& h = *f->header();
        QVariantList header = OperHeaderValues(h, {});
        header[22] = header[22].toInt();
        header.prepend(id);
        // The function's RateInv, which the member leaves to its default.
        header.insert(22, QVariant());
        header << h.value(u"CheckDate") << (!h.hasField(u"VatIn") || h.asBoolean(u"VatIn")) << false
               << h.value(u"RowVersion");
        bench::execute(direct, "BEGIN");
        call(direct, editHeader, header);
        lines.forEachRow([&](const RecordRef& r) {
            call(direct, editLine,
                {r.value(u"id_OperWare"), r.value(u"id_Goods"), r.value(u"id_Measure"), r.value(u"AmountOper"),
                    r.value(u"PriceOper"), r.value(u"SummSys"), r.value(u"PriceInv")});
        });
        const std::string version = scalar(direct, readVersion);
        bench::execute(direct, "COMMIT");
        // The editor saves next from the version this save left, as after its own.
        ClientDataSet& own = *f->header();
        own.edit();
        own.setValue(u"RowVersion", QString::fromStdString(version).toLongLong());
        own.post();
        own.mergeChangeLog();
    };
    bool saved = true;
    const bench::RatioResult r = bench::sideBySide(
        7, [&] { saved = f->Save() && saved; }, direct_save, [&] { raisePrices(lines); });
    char note[200];
    std::snprintf(note, sizeof note, "%d lines, every price changed: svc_Qort %.0f ms, libpq %.0f ms%s", kLines,
        r.ours * 1e3, r.theirs * 1e3, saved ? "" : " (a save was refused)");
    bench::reportRatio("warehouse editor, 500 lines, save after changing every price vs libpq", 2.0, r, note);
    w.close();
}

void compareStockCheck(PGconn* direct, int id, TOperWare& w)
{
    TfOperWare* f = w.fOperWare1;
    const std::string goods = scalar(
        direct, "SELECT string_agg(DISTINCT id_goods::text, ',') FROM oper_ware WHERE id_oper = " + std::to_string(id));
    const std::string sql = "SELECT * FROM \"PL_GetStockGoodsList\"("
        + scalar(direct, "SELECT id_warehouse FROM oper WHERE id_oper = " + std::to_string(id)) + ", '" + goods + "')";
    QString refusal;
    const bench::RatioResult r = bench::sideBySide(
        15, [&] { f->CheckAmount(&refusal); }, [&] { bench::fetchAllValues(direct, sql); });
    char note[240];
    std::snprintf(note, sizeof note, "%d lines of %d goods items, one reading: editor %.1f ms, libpq %.1f ms", kLines,
        int(std::count(goods.begin(), goods.end(), ',')) + 1, r.ours * 1e3, r.theirs * 1e3);
    bench::reportRatio("warehouse editor, 500 lines, stock check vs libpq", 2.0, r, note);
}

// The area the grid's rows repaint, counted from the paint events of its viewport.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget* viewport)
        : m_viewport(viewport)
    {
        viewport->installEventFilter(this);
    }
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
        return false;
    }

private:
    QWidget* m_viewport;
};

// A quantity typed into one line of 500 until what changed is painted: the
// event loop posts the line and paints the regions it marked (the cell's
// row and the footers), as a shown window does; the client test shows that
// no line is read again.
void typedQuantity(TOperWare& w)
{
    TfOperWare* f = w.fOperWare1;
    ClientDataSet& lines = *f->lines();
    DataGrid* grid = f->DBGridEh1;
    lines.setRecNo(10);
    const int column = grid->model()->columnOfField(QStringLiteral("AmountOper"));
    w.grab();
    QCoreApplication::processEvents();
    PaintedArea painted(grid->view()->viewport());
    const double before = f->GetLinesSum().toDouble();
    std::vector<double> runs;
    for (int i = 0; i < 9; ++i) {
        runs.push_back(bench::seconds([&] {
            grid->model()->setData(grid->model()->index(9, column), lines.asFloat(u"AmountOper") + 1, Qt::EditRole);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }));
    }
    std::sort(runs.begin(), runs.end());
    const double after = f->GetLinesSum().toDouble();
    const QWidget* viewport = grid->view()->viewport();
    const double share
        = double(painted.pixels) / 9 / (double(viewport->width()) * std::max(1, viewport->height())) * 100;
    char note[240];
    std::snprintf(note, sizeof note, "median of 9; sum %.2f -> %.2f; rows repainted per entry: %.1f%% of the grid",
        before, after, share);
    bench::reportBound("warehouse editor, 500 lines, a typed quantity until the sums are painted", "ms", 50,
        runs[runs.size() / 2] * 1e3, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("ware_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    bench::execute(direct, "DELETE FROM oper WHERE opcomment = 'ware_bench'");
    const int id = makeShipment(direct, kLines);
    const int oneLine = makeShipment(direct, 1);
    bench::actAsBenchUser(direct);
    int status = 0;
    {
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "ware_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            compareOpen(direct, id, oneLine);
            compareSave(direct, id);
            TOperWare w;
            w.resize(1200, 900);
            w.Initialize(nullptr, paramsOf(id));
            w.show();
            compareStockCheck(direct, id, w);
            typedQuantity(w);
        }
    }
    bench::execute(direct, "DELETE FROM oper WHERE opcomment = 'ware_bench'");
    bench::execute(direct, "VACUUM oper");
    bench::execute(direct, "VACUUM oper_ware");
    PQfinish(direct);
    return status;
}
