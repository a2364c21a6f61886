// The shipping documents: a new delivery note made from a shipment of 500
// goods lines (made here on the generated group, unapproved) until its
// window is painted, against libpq reading the operation's header and
// lines; and a waybill of 500 lines printed (markers with the amount and
// gross mass in words, header fields, the table grown from its pattern row,
// the page-break words, saved) against XlsxNewBook writing the same cells.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "DocShipPrint.h"
#include "ProcessMemory.h"
#include "XlsxWriter.h"
#include "uInv.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// Sizes both the printed waybill and the stored shipment. The report titles spell out 500 and do
// not follow a change here.
constexpr int kLines = 500;

// The text must be a valid decimal, since the parsed result is dereferenced without a check. The
// callers pass literals and whole numbers.
QVariant dec(const QString& text)
{
    return decimalValue(*Decimal::fromString(text));
}

void comparePrint()
{
    // The templates are found relative to this source file, so the source tree has to be there at
    // run time.
    const QString source = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../docs_templ"));
    qputenv("QRT_DOCS_TEMPL", source.toUtf8());
    // Both workbooks are written here and go away with the directory when the function returns.
    QTemporaryDir dir;
    ValueRowsData header;
    const QStringList headerNames{QStringLiteral("Doc_Num"), QStringLiteral("OrgName"), QStringLiteral("Address"),
        QStringLiteral("Bank"), QStringLiteral("Acc"), QStringLiteral("CorAcc"), QStringLiteral("RC_Name"),
        QStringLiteral("Payer_Name"), QStringLiteral("Buh"), QStringLiteral("Checker_Name"),
        QStringLiteral("Puter_Name"), QStringLiteral("DocCurName"), QStringLiteral("DocCurPartName"),
        QStringLiteral("OKPO")};
    for (const QString& name : headerNames)
        header.fields << TemplateField(name, FieldType::String);
    header.fields << TemplateField(QStringLiteral("BIK"), FieldType::Bcd);
    // Values match the fields by position: the 14 strings in the order of headerNames, then BIK as
    // a decimal.
    header.rows << QVariantList{QStringLiteral("17"), QStringLiteral("ООО Ромашка"), QStringLiteral("Москва"),
        QStringLiteral("ПАО Банк"), QStringLiteral("40702810000000000001"), QStringLiteral("30101810400000000225"),
        QStringLiteral("ИП Петров"), QStringLiteral("ИП Петров"), QStringLiteral("Сидорова"), QStringLiteral("Иванов"),
        QStringLiteral("Петров"), QStringLiteral("руб"), QStringLiteral("коп"), QStringLiteral("01234567"),
        dec(QStringLiteral("44525225"))};

    ValueRowsData lines;
    const QStringList texts{QStringLiteral("Code"), QStringLiteral("PRCNum"), QStringLiteral("Articul"),
        QStringLiteral("WareName"), QStringLiteral("MesName"), QStringLiteral("PackType"), QStringLiteral("CardNum")};
    for (const QString& name : texts)
        lines.fields << TemplateField(name, FieldType::String);
    for (const char* name : {"Numb", "Amount", "Price", "PalaceCount", "Brutto", "SummWare"})
        lines.fields << TemplateField(QString::fromLatin1(name), FieldType::Bcd, 2);
    // Each row has 13 values, the seven texts first and then the six numbers in field order. Line
    // i has Numb i, Amount 2, Price 120, PalaceCount 1, Brutto 0.25 and SummWare 240, which is 2 x
    // 120.
    for (int i = 1; i <= kLines; ++i)
        lines.rows << QVariantList{QStringLiteral("К-%1").arg(i), QStringLiteral("П-%1").arg(i),
            QStringLiteral("А-%1").arg(i),
            QStringLiteral("Кабель силовой медный с изоляцией из поливинилхлоридного пластиката, позиция %1").arg(i),
            QStringLiteral("шт"), QStringLiteral("ящик"), QString::number(i), dec(QString::number(i)),
            dec(QStringLiteral("2")), dec(QStringLiteral("120")), dec(QStringLiteral("1")), dec(QStringLiteral("0.25")),
            dec(QStringLiteral("240"))};
    // The totals have to agree with the rows above: 500 lines give a sum of 120000, an amount of
    // 1000, a gross mass of 125 (500 / 4) and 500 places. A change to the row values needs the
    // same change here.
    const DocShipTotals totals{DocMoney::fromInt(240 * kLines), DocMoney::fromInt(2 * kLines),
        DocMoney::fromInt(kLines) / DocMoney::fromInt(4), DocMoney::fromInt(kLines), kLines};

    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.xlsx"));
    const auto result = bench::sideBySide(
        5,
        [&] {
            // The job is built inside the timed body, so making the markers is part of the print;
            // the other side makes them too. It takes the addresses of header and lines, which
            // must outlive it.
            DocPrintJob job{
                QStringLiteral("WayBill.xlsx"), WBillMarkers(header, totals), &header, &lines, QStringLiteral("^Code")};
            job.breakWords = true;
            FillDocTemplate(job).save(ours);
        },
        [&] {
            // The plain book has the markers down column 1, the header fields across the next row,
            // one empty row and then the lines. Cells count from 1 and the row data from 0, hence
            // the + 1, and the + 3 that also steps over the header and the empty row.
            XlsxNewBook book(QStringLiteral("ТТН"));
            const QList<DocMarker> markers = WBillMarkers(header, totals);
            for (int i = 0; i < markers.size(); ++i)
                book.setValue(i + 1, 1, markers.at(i).value);
            for (int c = 0; c < header.fieldCount(); ++c)
                book.setValue(markers.size() + 1, c + 1, header.value(0, c));
            for (int r = 0; r < lines.recordCount(); ++r)
                for (int c = 0; c < lines.fieldCount(); ++c)
                    book.setValue(markers.size() + 3 + r, c + 1, lines.value(r, c));
            book.save(theirs);
        });
    // The same print of one line: what the table's growth by 499 rows adds.
    ValueRowsData oneLine = lines;
    // Only the table gets shorter. The header, totals and markers stay those of 500 lines, so the
    // difference in time comes from the rows alone.
    oneLine.rows = {lines.rows.first()};
    // Sums five runs; the report divides by 5 and shows the mean.
    double one = 0;
    for (int i = 0; i < 5; ++i)
        one += bench::seconds([&] {
            DocPrintJob job{QStringLiteral("WayBill.xlsx"), WBillMarkers(header, totals), &header, &oneLine,
                QStringLiteral("^Code")};
            job.breakWords = true;
            FillDocTemplate(job).save(ours);
        });
    bench::reportRatio("waybill template filled with 500 lines and saved vs XlsxNewBook", 2.0, result,
        QStringLiteral("%1 ms against %2 ms; one line %3 ms")
            .arg(result.ours * 1000, 0, 'f', 0)
            .arg(result.theirs * 1000, 0, 'f', 0)
            .arg(one / 5 * 1000, 0, 'f', 0)
            .toStdString());
}

// A shipment of `count` lines of the busiest business from its first
// warehouse to its first representative, not approved (removed at the end by
// its comment).
int makeShipment(PGconn* c, int count)
{
    // Equal counts are settled by the lower id, so repeated runs on the same data pick the same
    // business.
    const std::string business = scalar(c, "SELECT id_business FROM oper GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
    const std::string id = scalar(c,
        "INSERT INTO oper (datecreate, datelocal, opervid, id_usercreator, id_business, opertypein, id_currencyoper, "
        "id_repr, id_warehouse, opcomment) SELECT localtimestamp(3), localtimestamp(3), 1, "
        "(SELECT min(id_user) FROM users WHERE login = 'bench'), b.id_business, false, b.id_currency, "
        "(SELECT min(id_repr) FROM repr WHERE id_business = b.id_business), "
        "(SELECT min(id_warehouse) FROM warehouse WHERE id_business = b.id_business), 'ship_docs_bench' "
        "FROM business b WHERE b.id_business = "
            + business + " RETURNING id_oper");
    // Goods repeat after 200 lines: i = 0 and i = 200 take the same item. Amounts run 1, 2, 3, 1
    // and prices rise from 100, to 599 for 500 lines. An OFFSET past the business's last item
    // finds no row and the join drops that line, so the full count needs at least 200 goods, or as
    // many as there are lines if fewer.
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

// A new delivery note of the operation, shown and painted.
std::unique_ptr<TInv> openNote(int id)
{
    auto w = std::make_unique<TInv>();
    // The unique_ptr owns the window, so closing it must not delete it as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 900);
    TDocParamz p;
    // Comes before the id is set, so that the initialisation cannot overwrite it.
    InitIDPair(p);
    p.id_Oper = id;
    w->LoadDoc(nullptr, p, nullptr, nullptr);
    w->show();
    // Renders the window at once, without waiting for the event loop, so the painting falls within
    // the measured time.
    w->grab();
    return w;
}

void compareOpen(PGconn* direct, int id, int oneLine)
{
    // The names need their quotes, because PostgreSQL folds unquoted ones to lower case.
    const std::string sql = "SELECT * FROM \"OP_OperGetProp_v2\"(" + std::to_string(id) + ", false)";
    const std::string lines = "SELECT * FROM \"OP_OperGetWare_v2\"(" + std::to_string(id) + ")";
    // Held outside the timed body, so that the separate reset step destroys the window and not the
    // measured one.
    std::unique_ptr<TInv> w;
    const bench::RatioResult r = bench::sideBySide(
        7, [&] { w = openNote(id); },
        [&] {
            bench::fetchAllValues(direct, sql);
            bench::fetchAllValues(direct, lines);
        },
        [&] { w.reset(); });
    // Covers both cases, a last window still held or already reset. Without one the note shows 0
    // lines and a size of -1x-1.
    const int shown = w ? w->cdsDocWare.recordCount() : 0;
    const QSize size = w ? w->size() : QSize();
    // Destroyed here, or the first assignment of the next loop would do it on that loop's time.
    w.reset();
    // The window's own cost: the same note of a one-line shipment.
    double one = 0;
    for (int i = 0; i < 5; ++i) {
        one += bench::seconds([&] { w = openNote(oneLine); });
        // Outside the timed call, so only opening and painting are counted.
        w.reset();
    }
    // Its floor: the same window made, shown and painted without a document.
    double empty = 0;
    for (int i = 0; i < 5; ++i)
        empty += bench::seconds([] {
            // This window lives inside the timed body, so its destruction is part of the figure,
            // as it is for the plain widget below.
            TInv bare;
            bare.setAttribute(Qt::WA_DeleteOnClose, false);
            bare.resize(1200, 900);
            bare.show();
            bare.grab();
        });
    double plain = 0;
    for (int i = 0; i < 5; ++i)
        plain += bench::seconds([] {
            QWidget bare;
            bare.resize(1200, 900);
            bare.show();
            bare.grab();
        });
    char note[360];
    std::snprintf(note, sizeof note,
        "%d lines shown: window (%dx%d) %.1f ms, libpq header and lines %.1f ms; one-line shipment's window %.1f "
        "ms; the window without a document %.1f ms, a plain widget of 1200x900 %.1f ms",
        shown, size.width(), size.height(), r.ours * 1e3, r.theirs * 1e3, one / 5 * 1e3, empty / 5 * 1e3,
        plain / 5 * 1e3);
    bench::reportRatio("new delivery note of a 500-line shipment until painted vs libpq reading it", 2.0, r, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Has to be set before the QApplication is made, which loads the platform plugin. No display
    // is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Needs no database, so it runs and reports even when the check below ends the program.
    comparePrint();
    const QByteArray db = bench::opsDatabase("ship_docs_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // Clears what an interrupted earlier run left behind; the comment text is the only mark of
    // these rows.
    bench::execute(direct, "DELETE FROM oper WHERE opcomment = 'ship_docs_bench'");
    const int id = makeShipment(direct, kLines);
    const int oneLine = makeShipment(direct, 1);
    int status = 0;
    {
        // The block ends the client and then the server before the shipments they read are
        // deleted.
        bench::QortServerThread qort(db);
        auto dm = std::make_unique<TDM>();
        // The login is tried only when the server has a port; either failure ends up here.
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "ship_docs_bench: %s\n", qPrintable(qort.error()));
            status = 1;
        } else {
            compareOpen(direct, id, oneLine);
        }
    }
    // Stands outside the block, so the shipments are removed after a failed start or login too.
    bench::execute(direct, "DELETE FROM oper WHERE opcomment = 'ship_docs_bench'");
    PQfinish(direct);
    return status;
}
