// Exchange files refused before use, the export list's rows, title rows,
// cells and kept layout, the archiving date, and archive exports cut into
// files of 400 operations.

#include "RefServerFake.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "ExchangeFile.h"
#include "ExecModal.h"
#include "InputDialogs.h"
#include "OperFile.h"
#include "PacketCodec.h"
#include "RegistrySettings.h"
#include "UserError.h"
#include "uArcOper.h"
#include "uOperExp.h"
#include "uOperImp.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::test;

namespace {

// Exercises the exchange code without a real server: the tests write small files, fill journals by
// hand and read back what the export list, its grid and the archive export make of them. The fake
// server answers from tables set in each test and logs the calls, which is how category lookups
// and archive ranges are counted. Dialogs are driven through hooks instead of being shown. Files
// go into the fixture's directory, and the layout test depends on settings kept in the registry
// between two windows.
class OperExchange : public RefWindowTest {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Three columns in the order of the row values: integer, string of 20 and float. It is built
    // anew on each call, so a test may alter one copy and still compare with an unaltered one.
    static DataPacket sample()
    {
        DataPacket p;
        p.fields = {*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"Name S20"),
            *FieldDef::fromNotation(u"Sum F")};
        p.rows = {{1, QStringLiteral("Гвозди"), 2.5}, {2, QStringLiteral("Шурупы"), 3.0}};
        return p;
    }

    // The message a load raises, "" when it loads.
    static std::string refusal(const QString& file, const QList<ExchangeColumn>& required)
    {
        try {
            LoadExchangeFile(file, QStringLiteral("ads"), required);
            return "";
        } catch (const UserError& e) {
            return e.text().toStdString();
        }
    }
};

// A good file loads with its rows; every damaged, foreign or short file is
// refused with what is wrong.
TEST_F(OperExchange, FilesAreRefusedBeforeUse)
{
    // The name is spelt "ID_OPER" here and "id_Oper" in the file; the good file must load all the
    // same, so column names are matched without regard to case.
    const QList<ExchangeColumn> need{
        {QStringLiteral("ID_OPER"), {FieldType::Integer}}, {QStringLiteral("Sum"), {FieldType::Float}}};
    SaveExchangeFile(path("good.ads"), QStringLiteral("ads"), sample());
    EXPECT_EQ(refusal(path("good.ads"), need), "");
    EXPECT_EQ(LoadExchangeFile(path("good.ads"), QStringLiteral("ads"), need).rows, sample().rows);

    QFile good(path("good.ads"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    // Returns the path, so a damaged file can be written right inside the table of cases. The
    // QFile is closed when the lambda ends, which puts the bytes on disk before the loader opens
    // them.
    const auto write = [&](const char* name, const QByteArray& data) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path(name);
    };
    // A value changed inside the file: "Гвозди" becomes "Гвоздь" (same length in UTF-8).
    QByteArray altered = bytes;
    altered.replace(QStringLiteral("Гвозди").toUtf8(), QStringLiteral("Гвоздь").toUtf8());
    DataPacket other = sample();
    other.properties = {{QStringLiteral("kind"), QStringLiteral("aex")}};
    SaveExchangeFile(path("other.aex"), QStringLiteral("aex"), sample());
    // The digest is the right one, so the refusal can only be due to version 0. PacketCodec writes
    // the packet just as given, which is what makes such a file possible; SaveExchangeFile adds
    // its own properties.
    DataPacket old = sample();
    old.properties = {{QStringLiteral("kind"), QStringLiteral("ads")}, {QStringLiteral("version"), 0},
        {QStringLiteral("sha256"), ExchangeDigest(sample())}};
    PacketCodec::saveFile(path("old.ads"), old);
    // Kind and version are in order and the digest is absent. That is reported with the same words
    // as a wrong digest, not passed over.
    DataPacket noDigest = sample();
    noDigest.properties = {{QStringLiteral("kind"), QStringLiteral("ads")}, {QStringLiteral("version"), 1}};
    PacketCodec::saveFile(path("nodigest.ads"), noDigest);

    struct Case {
        QString file;
        QList<ExchangeColumn> need;
        std::string message; // the start of it
    } cases[] = {
        {write("cut.ads", bytes.left(bytes.size() - 9)), need, "Файл "},
        {write("windows.ads", QByteArray("\x96\x19\xe0\x3e\x00\x00\x00\x00", 8)), need, "Файл "},
        {path("missing.ads"), need, "Не удалось открыть файл"},
        {write("altered.ads", altered), need, "Файл «altered.ads» поврежден: контрольная сумма не совпадает"},
        {path("nodigest.ads"), need, "Файл «nodigest.ads» поврежден: контрольная сумма не совпадает"},
        {path("other.aex"), need, "Файл «other.aex» не является файлом .ads"},
        {path("old.ads"), need, "Версия файла «old.ads» не поддерживается"},
        {path("good.ads"), {{QStringLiteral("id_Goods"), {FieldType::Integer}}},
            "В файле «good.ads» нет столбца id_Goods"},
        {path("good.ads"), {{QStringLiteral("Name"), {FieldType::Integer}}},
            "Столбец Name файла «good.ads» имеет тип S20 вместо I"},
    };
    for (const Case& c : cases) {
        const std::string got = refusal(c.file, c.need);
        // Only the start of the message is compared, because the two unreadable files are held to
        // no more than "Файл ". A file that loads gives an empty string and fails here too.
        EXPECT_EQ(got.substr(0, c.message.size()), c.message) << c.file.toStdString() << ": " << got;
    }
}

// Export: rate differences and mirror halves stay out, the category is asked
// once per goods item, the 32 title rows go into the file once, and a list of
// two businesses is not saved.
TEST_F(OperExchange, ExportListTitleRowsAndOneBusiness)
{
    // One visible numeric parameter in slot 3 and one invisible text parameter in slot 1. They
    // decide two of the title rows below: Dig3 takes the name "Вес", while Str1 keeps its fixed
    // title.
    server.tables[QStringLiteral("dsExtDataDict")] = {QStringLiteral("@id_business;@Visible"),
        QStringLiteral("id_Oper_ExtDataNames I;id_business I;Type I;NumPrm I;ParName S100;Visible B"),
        {{1, 7, 1, 3, QStringLiteral("Вес"), true}, {2, 7, 2, 1, QStringLiteral("Метка"), false}}};
    server.answer = [](const QString& member, QVariantList&) {
        return member == QLatin1String("GetWateCtg") ? QVariant(QStringLiteral("Крепеж")) : QVariant();
    };
    ClientDataSet journal;
    journal.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperVid I"),
        *FieldDef::fromNotation(u"id_business I"), *FieldDef::fromNotation(u"id_Goods I"),
        *FieldDef::fromNotation(u"WareName S255"), *FieldDef::fromNotation(u"is_Mirr B"),
        *FieldDef::fromNotation(u"Dig3 F")});
    // Of these five rows three are expected in the list: the two goods lines of operation 10 and
    // operation 12. The third row is dropped as a mirror half and the fourth because its OperVid
    // is -1.
    journal.appendRecord({10, 1, 7, 501, QStringLiteral("Гвоздь"), false, 1.5});
    journal.appendRecord({10, 1, 7, 501, QStringLiteral("Гвоздь"), false, 1.5});
    journal.appendRecord({10, 1, 7, 502, QStringLiteral("Шуруп"), true, QVariant()});
    journal.appendRecord({11, -1, 7, QVariant(), QString(), false, QVariant()});
    journal.appendRecord({12, 2, 7, QVariant(), QString(), false, QVariant()});

    TOperExp exp;
    exp.fill(journal, {0, 1, 2, 3, 4});
    EXPECT_EQ(exp.list()->recordCount(), 3);
    EXPECT_EQ(exp.statusText(), "Всего записей: 3");
    EXPECT_EQ(exp.business(), 7);
    // Both kept goods lines have item 501, so one lookup serves them, and 502 is not asked for
    // because its row was dropped before.
    EXPECT_EQ(server.take().filter(QStringLiteral("GetWateCtg")).size(), 1);
    exp.list()->first();
    EXPECT_EQ(exp.list()->asString(u"CtgName"), "Крепеж");

    ASSERT_TRUE(exp.saveTo(path("e.ads")));
    // Saved a second time on purpose: title rows left over from the first save would make 64 in
    // the file instead of 32.
    ASSERT_TRUE(exp.saveTo(path("e.ads")));
    EXPECT_EQ(exp.list()->recordCount(), 3); // the title rows stay hidden
    const DataPacket file = LoadExchangeFile(path("e.ads"), kOperFileKind, OperFileRequired());
    EXPECT_EQ(file.fields.size(), 152);
    ASSERT_EQ(file.rows.size(), 3 + 32);
    QStringList titles;
    // Title rows are recognised by an id_Oper of -1. OperNum then holds the name of a field and
    // WareName its title, followed by @ and the type, 1 for the numeric Dig3 and 2 for the text
    // Str1.
    for (const QVariantList& row : file.rows)
        if (row.value(file.fieldIndex(u"id_Oper")).toInt() == -1)
            titles << row.value(file.fieldIndex(u"OperNum")).toString() + u'='
                    + row.value(file.fieldIndex(u"WareName")).toString();
    ASSERT_EQ(titles.size(), 32);
    EXPECT_EQ(titles[2], "Dig3=Бюджет|Вес@1");
    EXPECT_EQ(titles[15], "Str1=Бюджет|Строка 1@2"); // invisible: the fixed title
    EXPECT_EQ(titles[30], "FormalDistribName=Распределение|Формальное@2");

    journal.appendRecord({13, 2, 8, QVariant(), QString(), false, QVariant()});
    TOperExp two;
    // Rows 4 and 5 belong to businesses 7 and 8. The list itself may be filled with both; it is
    // saveTo that refuses, and it must do so before a file is created.
    two.fill(journal, {4, 5});
    EXPECT_FALSE(two.saveTo(path("two.ads")));
    EXPECT_EQ(
        boxes.last(), "Экспорт невозможен|В списке присутствуют операции из разных бизнесов. Экспорт невозможен.");
    EXPECT_FALSE(QFileInfo::exists(path("two.ads")));
}

// The export grid's pictures, red frames, numbers and row looks.
TEST_F(OperExchange, ExportGridCells)
{
    ClientDataSet rows;
    // The values of each case below follow this field order, and so do the expected frames,
    // because the loop over fields collects them in this sequence.
    rows.createDataSet({*FieldDef::fromNotation(u"OperVid I"), *FieldDef::fromNotation(u"OperState I"),
        *FieldDef::fromNotation(u"HasViza B"), *FieldDef::fromNotation(u"id_Repr I"),
        *FieldDef::fromNotation(u"id_Repr_Ex I"), *FieldDef::fromNotation(u"ReprName S20"),
        *FieldDef::fromNotation(u"ContrAgentName S20"), *FieldDef::fromNotation(u"BusinessName S20"),
        *FieldDef::fromNotation(u"KoeffName S20"), *FieldDef::fromNotation(u"Koeff I"),
        *FieldDef::fromNotation(u"FormalDistribName S20")});
    const QString b = QStringLiteral("Б"), k = QStringLiteral("К");
    // One row with the picture numbers expected for its state and kind, where -1 means no picture,
    // and the columns to be framed. An empty name is not enough for a frame: the first row has no
    // ReprName and is left alone, while the row with "Склад" is framed because id_Repr is empty
    // and id_Repr_Ex is set.
    struct Case {
        const char* what;
        QVariantList row;
        int state, kind;
        QStringList framed;
    } cases[] = {
        {"approved goods, all set", {1, 1, true, 5, QVariant(), QString(), QString(), b, k, 0, QString()}, 22, 2, {}},
        {"refused money", {2, -1, false, 5, 6, QString(), QStringLiteral("Ф"), b, k, 0, QString()}, 26, 1, {}},
        {"stock opening, no visa", {101, 0, false, QVariant(), QVariant(), QString(), QString(), b, k, 0, QString()},
            -1, 2, {}},
        {"empty operation", {0, QVariant(), false, QVariant(), QVariant(), QString(), QString(), b, k, 0, QString()},
            -1, 0, {}},
        {"services opening", {103, 0, false, QVariant(), QVariant(), QString(), QString(), b, k, 0, QString()}, -1, 3,
            {}},
        {"offset without counterparty", {4, 0, false, 5, 6, QString(), QString(), b, k, 0, QString()}, -1, 21,
            {"ContrAgentName"}},
        {"rate difference, no business or nature",
            {-1, 0, false, QVariant(), QVariant(), QString(), QString(), QString(), QString(), 0, QString()}, -1, 29,
            {"BusinessName", "KoeffName"}},
        {"profit without distribution",
            {102, 0, false, QVariant(), QVariant(), QString(), QString(), b, k, 1, QString()}, -1, 1,
            {"FormalDistribName"}},
        {"other's object only by the second",
            {1, 0, false, QVariant(), 6, QStringLiteral("Склад"), QString(), b, k, 0, QString()}, -1, 2, {"ReprName"}},
        {"unknown kind", {201, 0, false, QVariant(), QVariant(), QString(), QString(), b, k, 0, QString()}, -1, -1, {}},
    };
    for (const Case& c : cases)
        rows.appendRecord(c.row);
    // Rows were appended in the order of the cases, so one index serves both.
    for (int i = 0; i < rows.recordCount(); ++i) {
        const Case& c = cases[i];
        const RecordRef r = rows.recordAt(i);
        EXPECT_EQ(OperExpCellImage(r, u"OperState"), c.state) << c.what;
        EXPECT_EQ(OperExpCellImage(r, u"OperVid"), c.kind) << c.what;
        // A column outside the two picture columns gives -1, even though this data set has no such
        // field.
        EXPECT_EQ(OperExpCellImage(r, u"WareName"), -1) << c.what;
        QStringList framed;
        for (const FieldInfo& f : rows.fields())
            if (OperExpMissingParticipant(r, f.def.name))
                framed << f.def.name;
        EXPECT_EQ(framed, c.framed) << c.what;
    }

    // Numbers signed in the grid's format, names without a main record red
    // and bold, unapproved rows with a day difference bold, incomplete rows pink.
    server.tables[QStringLiteral("dsExtDataDict")] = {QStringLiteral("@id_business;@Visible"),
        QStringLiteral("id_Oper_ExtDataNames I;id_business I;Type I;NumPrm I;ParName S100;Visible B"), {}};
    ClientDataSet journal;
    journal.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperVid I"),
        *FieldDef::fromNotation(u"id_business I"), *FieldDef::fromNotation(u"BusinessName S50"),
        *FieldDef::fromNotation(u"SrcName S50"), *FieldDef::fromNotation(u"SrcID_Main I"),
        *FieldDef::fromNotation(u"DTDiff I"), *FieldDef::fromNotation(u"SummOper F"),
        *FieldDef::fromNotation(u"PriceOper F"), *FieldDef::fromNotation(u"OperState I"),
        *FieldDef::fromNotation(u"id_Goods I")});
    // The two rows are opposites: the first has a business name, no SrcID_Main, a day difference
    // of 1, a negative sum and a NULL price; the second has no business name, a SrcID_Main, no
    // difference and a sum of zero. Each look is thus checked both present and absent.
    journal.appendRecord({1, 2, 7, QStringLiteral("Бизнес"), QStringLiteral("Касса"), QVariant(), 1, -1234.5,
        QVariant(), 1, QVariant()});
    journal.appendRecord({2, 2, 7, QString(), QStringLiteral("Касса"), 3, 0, 0.0, 10.0, 0, QVariant()});
    TOperExp exp;
    exp.fill(journal, {0, 1});
    DataSetModel* m = exp.grid()->model();
    // Finds the column by field name, so the checks do not depend on the order of the grid's
    // columns.
    const auto cell = [&](int row, const char* field) {
        return m->cellView(m->index(row, m->columnOfField(QString::fromLatin1(field))));
    };
    // The minus stands directly before the digits: the absolute value is formatted and trimmed
    // first, because the mask pads with blanks that would otherwise separate the two.
    EXPECT_EQ(
        cell(0, "SummOper").text, u'-' + formatNumber(QStringLiteral("### ### ### ### ##0.00"), 1234.5).trimmed());
    EXPECT_TRUE(cell(0, "SummOper").alignment & Qt::AlignRight);
    EXPECT_EQ(cell(0, "PriceOper").text, QString());
    // Zero is printed as a number, whereas the NULL price just above stays blank.
    EXPECT_EQ(cell(1, "SummOper").text, formatNumber(QStringLiteral("### ### ### ### ##0.00"), 0.0).trimmed());
    EXPECT_EQ(cell(0, "OperVid").text, QString()); // a picture in its place
    EXPECT_EQ(cell(0, "SrcName").style.foreground, QColor(Qt::red));
    EXPECT_TRUE(cell(0, "SrcName").style.font && cell(0, "SrcName").style.font->bold());
    EXPECT_TRUE(cell(0, "OperNum").style.font && cell(0, "OperNum").style.font->bold());
    EXPECT_FALSE(cell(1, "SrcName").style.foreground.isValid());
    EXPECT_FALSE(cell(1, "OperNum").style.font && cell(1, "OperNum").style.font->bold());
    EXPECT_EQ(cell(1, "OperNum").style.background, QColor(254, 211, 219)); // no business name
}

// The grid's columns and the window's place are kept between windows; the
// budget titles of a business leave the kept widths and order alone.
TEST_F(OperExchange, ExportWindowKeepsItsLayoutAndPlace)
{
    server.tables[QStringLiteral("dsExtDataDict")] = {QStringLiteral("@id_business;@Visible"),
        QStringLiteral("id_Oper_ExtDataNames I;id_business I;Type I;NumPrm I;ParName S100;Visible B"),
        {{1, 7, 1, 3, QStringLiteral("Вес"), true}}};
    ClientDataSet journal;
    journal.createDataSet({*FieldDef::fromNotation(u"id_Oper I"), *FieldDef::fromNotation(u"OperVid I"),
        *FieldDef::fromNotation(u"id_business I"), *FieldDef::fromNotation(u"id_Goods I")});
    journal.appendRecord({10, 2, 7, QVariant()});
    const QRect place(40, 50, 700, 420);
    {
        // The inner scope matters: the first window is destroyed at its end, and by then the
        // layout must be stored, as the check for the registry key confirms.
        TOperExp first;
        first.show();
        first.setGeometry(place);
        QTableView* v = first.grid()->view();
        v->setColumnWidth(first.grid()->model()->columnOfField(QStringLiteral("OperNum")), 177);
        v->setColumnHidden(first.grid()->model()->columnOfField(QStringLiteral("Correct")), true);
        // Moves the first field's column from wherever it is displayed to position 3. Its logical
        // index stays 0, which is what the later visualIndex(0) relies on.
        v->horizontalHeader()->moveSection(v->horizontalHeader()->visualIndex(0), 3);
    }
    EXPECT_TRUE(RegKey(QStringLiteral("\\SOFTWARE\\QJ\\Vxlr2\\OperExp")).exists());
    TOperExp second;
    // Filling before showing brings in the titles of business 7, so the checks cover both at once:
    // kept widths, order and hidden columns must survive the retitling of the budget columns.
    second.fill(journal, {0});
    second.show();
    EXPECT_EQ(second.geometry(), place);
    DataSetModel* m = second.grid()->model();
    QTableView* v = second.grid()->view();
    EXPECT_EQ(v->columnWidth(m->columnOfField(QStringLiteral("OperNum"))), 177);
    EXPECT_TRUE(v->isColumnHidden(m->columnOfField(QStringLiteral("Correct"))));
    EXPECT_EQ(v->horizontalHeader()->visualIndex(0), 3);
    const int dig3 = m->columnOfField(QStringLiteral("Dig3"));
    // "Вес" is visible in the dictionary for numeric slot 3, so its column must be shown under
    // that name.
    EXPECT_FALSE(v->isColumnHidden(dig3));
    EXPECT_EQ(m->columns().at(dig3).title, "Бюджет|Вес");
}

// "Архивирование" asks a date that may not be left empty; cancelled, nothing is archived.
TEST_F(OperExchange, ArchivingDateCannotBeEmpty)
{
    server.tables[QStringLiteral("dsArc_OPList")] = {QStringLiteral("@id_business"),
        QStringLiteral("id_Arc I;DateCreateArc T;id_User I;id_business I;ArcDate T;FIO S152"), {}};
    TfArcOper frame;
    frame.bsnSelector()->SetBsnID(1);
    ASSERT_EQ(frame.selectedBusiness(), 1);
    QDate proposed;
    // Takes the place of the dialog's modal run and plays the user: notes the proposed date,
    // clears the field with Ctrl+A and Delete, and presses OK. sendEvent delivers at once, so the
    // field is already empty at the click.
    ExecHook<TfrmInputBoxDate>::hook = [&](TfrmInputBoxDate& d) {
        EXPECT_EQ(d.windowTitle(), "Архивирование");
        EXPECT_EQ(d.Label1->text(), "Введите дату. Операции, созданные до нее, будут помещены в архив.");
        proposed = d.date();
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(d.DateEdit1, &all);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(d.DateEdit1, &del);
        d.btnOk->click();
        // The refused OK has not accepted the dialog, so the result handed back counts as a cancel
        // for archive(), and no Arc_OperAdd call may follow.
        return d.result();
    };
    server.take();
    frame.archive();
    // The hook holds a reference to the local date and must not stay set after this test.
    ExecHook<TfrmInputBoxDate>::hook = {};
    // The date was read before the field was cleared, so this checks the dialog's own proposal:
    // three months back from today.
    EXPECT_EQ(proposed, QDate::currentDate().addMonths(-3));
    EXPECT_EQ(boxes.value(0), "Не введены данные|Не введена дата");
    EXPECT_TRUE(server.take().filter(QStringLiteral("Arc_OperAdd")).isEmpty());
}

// Archive exports: at most 400 operations in the chosen file, above that files
// of 400 named by their range, the last holding what is left.
TEST_F(OperExchange, ArchiveExportChunks)
{
    // The same single row is served for any range, so the test looks at how the export is divided,
    // not at what the files contain.
    server.tables[QStringLiteral("dsOldOperList")]
        = {QStringLiteral("@id_business;@id_OP_Arc1;@id_OP_Arc2"), QStringLiteral("id_op_arc I;id_Oper I"), {{1, 100}}};
    struct Case {
        int count;
        QStringList files;
        QStringList ranges;
    } cases[] = {
        {0, {"Архив.aex"}, {"-1,-1"}},
        {400, {"Архив.aex"}, {"-1,-1"}},
        {401, {"Архив 5_405.aex", "Архив 405_805.aex"}, {"5,404", "405,804"}},
        {801, {"Архив 5_405.aex", "Архив 405_805.aex", "Архив 805_1205.aex"}, {"5,404", "405,804", "805,1204"}},
    };
    for (const Case& c : cases) {
        // Plays the server's part by writing through args: the first id, 5, into the second
        // argument and the number of operations into the third. With nothing archived it returns
        // -1 and leaves the arguments untouched.
        server.answer = [&](const QString&, QVariantList& args) {
            if (c.count == 0)
                return QVariant(-1);
            args[1] = 5;
            args[2] = c.count;
            return QVariant(1);
        };
        // A folder of its own for each case keeps files of an earlier case from satisfying the
        // existence check.
        QDir(dir.path()).mkpath(QString::number(c.count));
        const QString folder = dir.filePath(QString::number(c.count));
        server.take();
        // Up to 400 operations go into the chosen name with the range -1,-1. With 401 from id 5
        // there are two files: ids 5 to 404, named 5_405, and 405 to 804, named 405_805. The
        // number in the name is the start of the next range, while the end sent to the server is
        // inclusive. With 801, a third file is written for the single operation left.
        const QStringList written = ExportArchive(nullptr, 3, folder + QStringLiteral("/Архив.aex"));
        QStringList names;
        for (const QString& f : written) {
            names << QFileInfo(f).fileName();
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        }
        EXPECT_EQ(names, c.files) << c.count;
        QStringList ranges;
        // Cuts both bounds out of the logged call text: the first runs up to the next comma, the
        // second up to the closing bracket. Other calls in the log are passed over.
        for (const QString& call : server.take())
            if (call.startsWith(QLatin1String("dsOldOperList")))
                ranges << call.section(QStringLiteral("@id_OP_Arc1="), 1).section(u',', 0, 0) + u','
                        + call.section(QStringLiteral("@id_OP_Arc2="), 1).section(u')', 0, 0);
        EXPECT_EQ(ranges, c.ranges) << c.count;
    }
}

} // namespace
