// Operations by file and the archive on the generated group (QRT_BENCH_OPS_DB):
// the import of a file of 5,000 operations (20,000 goods rows) into an empty
// business through svc_Qort against the same DCh_Oper / DCh_OperWare calls
// over libpq in one transaction; the export of an archive of 20,000
// operations (50 files) against libpq reading the same ranges; and
// Arc_OperAdd of a year of the busiest business (rolled back). The first run
// adds the business "Замер архива" with its 20,000 archived operations.

#include "BenchClient.h"
#include "BenchPg.h"
#include "BenchQortServer.h"
#include "BenchRatio.h"
#include "DialogService.h"
#include "ExchangeFile.h"
#include "OperFile.h"
#include "ProcessMemory.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "uArcOper.h"
#include "uDM.h"
#include "uOperImp.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

using namespace qrt;
using namespace qrt::client;
using bench::scalar;

namespace {

// The report titles below spell out 5,000, 20,000 and 50 as plain text, so a change of these
// constants needs new titles too. 5,000 operations of 4 lines give the 20,000 goods rows.
constexpr int kImportOperations = 5000;
constexpr int kLinesPerOperation = 4;
// Counts only when the archive business is first made: archiveBusiness returns an existing one as
// it is, while compareArchiveExport reads ranges up to this number.
constexpr int kArchived = 20000;

// A file of 5,000 warehouse receipts of four lines each from 50 suppliers.
void writeImportFile(const QString& path)
{
    DataPacket p;
    p.fields = OperFileFields();
    // Columns are found by name, so the rows do not depend on the order of OperFileFields.
    const auto col = [&](const char* name) { return p.fieldIndex(QString::fromLatin1(name)); };
    const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
    for (int i = 1; i <= kImportOperations; ++i)
        for (int j = 0; j < kLinesPerOperation; ++j) {
            // A row starts as invalid variants; the columns not set below stay empty.
            QVariantList row(p.fields.size());
            // The operation's own fields are repeated on its four rows, and these rows must stay
            // adjacent: importOverLibpq starts a new operation when this key changes and takes 0
            // as "none yet", so the keys begin at 1.
            row[col("id_Oper")] = i;
            row[col("id_business")] = 1;
            row[col("OperVid")] = 1;
            // Operations are ten minutes apart: the first at 09:10, the second at 09:20, 144 a
            // day.
            row[col("DateCreate")] = start.addSecs(qint64(i) * 600);
            row[col("Correct")] = false;
            row[col("OperTypeIn")] = true;
            row[col("id_Warehouse")] = 1;
            row[col("SrcName")] = QStringLiteral("Склад замера");
            row[col("id_Repr")] = 1;
            row[col("ReprName")] = QStringLiteral("Поставщик %1").arg(i % 50);
            row[col("ContrAgentName")] = QStringLiteral("Поставщик %1").arg(i % 50);
            row[col("Koeff")] = 0;
            row[col("id_Goods")] = 1;
            row[col("CtgName")] = QStringLiteral("Товары замера");
            // The offsets 0, 41, 82 and 123 differ modulo 200, so the lines of one operation name
            // four different goods: operation 1 has 7, 48, 89 and 130.
            row[col("WareName")] = QStringLiteral("Товар %1").arg((i * 7 + j * 41) % 200);
            row[col("MeasureName")] = QStringLiteral("шт");
            row[col("AmountOper")] = 10.0 + j;
            row[col("PriceOper")] = 100.0 + i % 50;
            row[col("OpComment")] = QStringLiteral("Замер импорта № %1").arg(i);
            row[col("is_Mirr")] = false;
            p.rows.append(row);
        }
    SaveExchangeFile(path, kOperFileKind, p);
}

// A new empty business with the warehouse and currency the file names; its id.
int emptyBusiness(PGconn* c, int n)
{
    // The prefix is what dropImportBusinesses searches by. The round number and the clock keep the
    // names of different rounds and runs apart.
    const std::string name
        = "Замер импорта " + std::to_string(n) + " " + std::to_string(QDateTime::currentMSecsSinceEpoch());
    bench::execute(c,
        "INSERT INTO business (name, id_currency) SELECT left('" + name
            + "', 50), (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1)");
    // The new id is read back as the highest one, which holds while ids grow and no other session
    // adds a business between the two statements.
    const std::string id = scalar(c, "SELECT max(id_business) FROM business");
    // The cross join gives the group one row per function in this business. Without a group of
    // that name it inserts nothing and reports no error.
    bench::execute(c,
        "INSERT INTO group_right (id_group, id_business, id_func) SELECT g.id_group, " + id
            + ", f.id_func FROM user_group g, func f WHERE g.name = 'Замер'");
    // The name must match SrcName in the file, since importOverLibpq passes the warehouse by name
    // and not by id.
    bench::execute(c, "INSERT INTO warehouse (id_business, name) VALUES (" + id + ", 'Склад замера')");
    return std::stoi(id);
}

// The businesses of the import rounds with what they hold: the kept group stays as it was.
void dropImportBusinesses(PGconn* c)
{
    // The subquery finds the businesses by name again in each statement, so the business rows must
    // go last: once they are deleted, it would no longer find their operations and goods. The
    // archive business has another prefix and stays.
    const std::string of = "(SELECT id_business FROM business WHERE name LIKE 'Замер импорта %')";
    bench::execute(c, "DELETE FROM oper WHERE id_business IN " + of);
    bench::execute(c,
        "DELETE FROM goods WHERE id_ctg_goods IN (SELECT id_ctg_goods FROM ctg_goods WHERE id_business IN " + of + ")");
    bench::execute(c, "DELETE FROM business WHERE id_business IN " + of);
}

// Makes an SQL literal by doubling apostrophes: O'Neil becomes 'O''Neil'. Going byte by byte does
// not harm Cyrillic, as no byte of a multi-byte UTF-8 character equals an apostrophe. An empty
// value becomes '' and not NULL.
std::string text(const QString& s)
{
    std::string out = "'";
    for (const char ch : s.toStdString())
        out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

// The same calls as the import makes, over libpq in one transaction.
void importOverLibpq(PGconn* c, const DataPacket& file, int business)
{
    // A column the packet lacks reads as an invalid variant, so it turns into an empty text or 0
    // instead of stopping the run.
    const auto at = [&](const QVariantList& row, const char* name) {
        return row.value(file.fieldIndex(QString::fromLatin1(name)));
    };
    bench::execute(c, "BEGIN");
    std::string oper;
    qint64 last = 0;
    for (const QVariantList& row : file.rows) {
        const qint64 key = at(row, "id_Oper").toLongLong();
        // The first row of an operation creates it and the following rows only add goods, so the
        // file costs 5,000 calls of DCh_Oper and 20,000 of DCh_OperWare.
        if (key != last) {
            last = key;
            // The id returned here is kept as text and goes straight into the DCh_OperWare calls
            // of this operation. The arguments are positional, so the NULLs hold the places of
            // values the file does not give.
            oper = scalar(c,
                "SELECT \"DCh_Oper\"(" + std::to_string(business) + ", 1, NULL, '"
                    + at(row, "DateCreate").toDateTime().toString(Qt::ISODate).toStdString() + "', false, true, "
                    + text(at(row, "CurrencyOperName").toString()) + ", NULL, NULL, NULL, NULL, NULL, "
                    + text(at(row, "SrcName").toString()) + ", NULL, NULL, NULL, "
                    + text(at(row, "ReprName").toString()) + ", " + text(at(row, "ContrAgentName").toString())
                    + ", 0, NULL, NULL, NULL, NULL, " + text(at(row, "OpComment").toString()) + ", NULL, NULL, NULL, "
                    + std::to_string(key) + ")");
        }
        scalar(c,
            "SELECT \"DCh_OperWare\"(" + oper + ", " + text(at(row, "CtgName").toString()) + ", "
                + text(at(row, "WareName").toString()) + ", " + text(at(row, "MeasureName").toString()) + ", "
                + std::to_string(at(row, "AmountOper").toDouble()) + ", "
                + std::to_string(at(row, "PriceOper").toDouble()) + ", NULL)");
    }
    bench::execute(c, "COMMIT");
}

void compareImport(PGconn* direct, const QString& path)
{
    // Decoded once, ahead of the timing: the libpq side starts from a ready packet, while
    // OperImport gets the path and is built inside its timed call.
    const DataPacket file = LoadExchangeFile(path, kOperFileKind, OperFileRequired());
    int round = 0;
    int ours = -1, theirs = -1;
    // Both sides need an empty business, or a later round would import into one that already holds
    // the same operations. Each call takes two numbers, such as 1 and 2, then 3 and 4.
    const auto setup = [&] {
        ours = emptyBusiness(direct, ++round);
        theirs = emptyBusiness(direct, ++round);
    };
    int created = 0;
    const bench::RatioResult r = bench::sideBySide(
        2, [&] { created = int(OperImport(path).run(ours, QVariant()).size()); },
        [&] { importOverLibpq(direct, file, theirs); }, setup);
    // Counted in the last business filled over libpq, and before the cleanup deletes it. The note
    // shows it beside the import's own count, so a difference between the two sides is visible.
    const std::string made = scalar(direct, "SELECT count(*) FROM oper WHERE id_business = " + std::to_string(theirs));
    dropImportBusinesses(direct);
    char note[240];
    std::snprintf(note, sizeof note, "%d operations created (libpq %s), %d rows: import %.1f s, libpq %.1f s", created,
        made.c_str(), int(file.rows.size()), r.ours, r.theirs);
    bench::reportRatio(
        "import of 5,000 operations (20,000 rows) into an empty business vs the calls over libpq", 2.0, r, note);
}

// The business "Замер архива" with 20,000 archived operations (half with two goods lines); its id.
std::string archiveBusiness(PGconn* c)
{
    // min() over no match still gives one row, with NULL, which arrives here as an empty text and
    // means the business has to be made.
    std::string id = scalar(c, "SELECT min(id_business) FROM business WHERE name = 'Замер архива'");
    if (!id.empty())
        return id;
    const std::string n = std::to_string(kArchived);
    // One transaction, so a failure does not leave a business that the next run would take for a
    // full archive. Operation i is dated i × 20 minutes after 1 January 2024, so 20,000 of them
    // reach 4 October. Even numbers get OperVid 1 and two goods lines: number 2 has goods 16 and
    // 17 in amounts 6 and 7.
    if (!bench::execute(c,
            R"(
BEGIN;
INSERT INTO business (name, id_currency)
SELECT 'Замер архива', (SELECT id_currency FROM currency WHERE base AND id_bsn IS NULL ORDER BY 1 LIMIT 1);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT g.id_group, b.id_business, f.id_func FROM user_group g, business b, func f
WHERE g.name = 'Замер' AND b.name = 'Замер архива';
INSERT INTO op_arc_oper (num, id_oper, datecreate, realdatacreate, opervid, id_business, opertypein, priceoper,
                         checkdate, opcomment, dig1, str1)
SELECT i, 900000000 + i, timestamp '2024-01-01' + i * interval '20 minutes',
       timestamp '2024-01-01' + i * interval '20 minutes', CASE WHEN i % 2 = 0 THEN 1 ELSE 2 END, b.id_business,
       i % 3 = 0, 1000 + i % 500, timestamp '2024-01-02' + i * interval '20 minutes', 'Архив № ' || i, i * 0.5,
       'Метка ' || i % 10
FROM business b, generate_series(1, )"
                + n + R"() i WHERE b.name = 'Замер архива';
INSERT INTO op_arc_ware (id_op_arc, id_operware, id_oper, id_goods, amountoper, priceoper, summsys, realkoef)
SELECT a.id_op_arc, j, a.id_oper, 1 + (a.num * 7 + j) % 100, 5 + j, 100, 0, 1
FROM op_arc_oper a JOIN business b ON b.id_business = a.id_business CROSS JOIN generate_series(1, 2) j
WHERE b.name = 'Замер архива' AND a.opervid = 1;
COMMIT;
ANALYZE op_arc_oper;
ANALYZE op_arc_ware;
)")) {
        // After a failed statement the session stays in the aborted transaction until it is rolled
        // back. The empty id then makes main stop with 1.
        bench::execute(c, "ROLLBACK");
        return {};
    }
    return scalar(c, "SELECT min(id_business) FROM business WHERE name = 'Замер архива'");
}

void compareArchiveExport(PGconn* direct, const std::string& business)
{
    QTemporaryDir dir;
    int files = 0;
    const auto ours = [&] {
        files = int(ExportArchive(nullptr, std::stoi(business), dir.filePath(QStringLiteral("Архив.aex"))).size());
    };
    const auto theirs = [&] {
        // The ranges include both ends and do not overlap: with a chunk of 400 they are 1 to 400,
        // 401 to 800 and so on up to 19,601 to 20,000.
        for (int p = 1; p <= kArchived; p += kArchiveChunk)
            bench::fetchAllValues(direct,
                "SELECT * FROM \"Arc_OldOperList\"(" + business + ", " + std::to_string(p) + ", "
                    + std::to_string(p + kArchiveChunk - 1) + ")");
    };
    // One untimed run of both sides keeps first-read costs out of the compared times.
    ours();
    theirs();
    const bench::RatioResult r = bench::sideBySide(3, ours, theirs);
    char note[240];
    std::snprintf(
        note, sizeof note, "%d files: export %.2f s, libpq reading the ranges %.2f s", files, r.ours, r.theirs);
    bench::reportRatio(
        "export of an archive of 20,000 operations (50 files) vs libpq reading those rows", 2.0, r, note);
}

void timeArchiving(PGconn* direct)
{
    // Businesses made by this bench are left out by their prefix; of equally busy ones the lowest
    // id is taken, so repeated runs pick the same.
    const std::string business = scalar(direct,
        "SELECT o.id_business FROM oper o JOIN business b USING (id_business) WHERE b.name NOT LIKE 'Замер%' "
        "GROUP BY 1 ORDER BY count(*) DESC, 1 LIMIT 1");
    // The cut-off is midnight one year after the day of the first operation: a first one on 5
    // March 2023 at 14:20 gives 5 March 2024.
    const QDateTime day = QDateTime::fromString(
        QString::fromStdString(scalar(direct,
            "SELECT (min(datecreate)::date + interval '1 year')::date FROM oper WHERE id_business = " + business)),
        Qt::ISODate);
    const std::string moved = scalar(direct,
        "SELECT count(*) FROM oper WHERE id_business = " + business + " AND datecreate < " + bench::sqlTime(day));
    const double s = bench::seconds([&] {
        try {
            RunInServerTrans(DM().rsCA(), [&] {
                CallServer(QStringLiteral("Arc_OperAdd"), {std::stoi(business), day, DM().id_User});
                // Leaving the body by an exception keeps the transaction from being committed, so
                // the operations are still there for the next run. The measured time includes the
                // rollback.
                throw std::runtime_error("rolled back");
            });
        } catch (const std::runtime_error&) {
        }
    });
    char note[240];
    std::snprintf(note, sizeof note, "business %s, %s operations before %s: Arc_OperAdd %.1f s (rolled back)",
        business.c_str(), moved.c_str(), day.toString(QStringLiteral("dd.MM.yyyy")).toUtf8().constData(), s);
    // There is no libpq counterpart to this call, so it is held to a time in seconds and not to a
    // ratio.
    bench::reportBound("Arc_OperAdd of a year of the busiest business", "s", 300, s, note);
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    // Must precede QApplication, which picks its platform plugin when constructed; the run then
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray db = bench::opsDatabase("exchange_files_bench");
    if (db.isEmpty())
        return 0;
    PGconn* direct = bench::connectTo(db);
    // Clears what an interrupted earlier run left behind.
    dropImportBusinesses(direct);
    const std::string archive = archiveBusiness(direct);
    if (archive.empty()) {
        PQfinish(direct);
        return 1;
    }
    bench::actAsBenchUser(direct);
    // Any question the client asks is answered at once, so an unattended run does not wait on a
    // dialog.
    DialogService::setHandler([](const DialogRequest&) { return QMessageBox::Yes; });
    int status = 0;
    {
        bench::QortServerThread qort(db);
        // Declared after the server, so the client module is destroyed while the server still
        // runs.
        auto dm = std::make_unique<TDM>();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Замер.ads"));
        if (qort.port() == 0 || !bench::loginClient(*dm, qort.port())) {
            std::fprintf(stderr, "exchange_files_bench: the server did not start or the client did not log in\n");
            status = 1;
        } else {
            writeImportFile(file);
            compareImport(direct, file);
            compareArchiveExport(direct, archive);
            timeArchiving(direct);
        }
    }
    PQfinish(direct);
    // Past this setup, only a failed start or login changes the exit code; slow results show in
    // the reports alone.
    return status;
}
