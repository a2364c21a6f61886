// The power of attorney, acceptance act, cash receipt order and offset act
// printed from their templates: each filled from a small fixture, read back
// by openpyxl and printed to PDF by LibreOffice; the sum in digits with the
// currency's names; a cash order's sum from its operation.

#include "ClientDataSet.h"
#include "DocPrint.h"
#include "DocTexts.h"
#include "SheetReadBack.h"
#include "uActCL.h"
#include "uFinalAct.h"
#include "uPayIn.h"
#include "uWarrant.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

QVariant dec(const char* text)
{
    return decimalValue(*Decimal::fromString(QString::fromLatin1(text)));
}

// Dates are stored as date-times at midnight, the kind of value the document fields are filled
// with.
QVariant date(int y, int m, int d)
{
    return dateTimeValue(QDate(y, m, d), QTime(0, 0));
}

// One record of named values: a text, a decimal (its places those of the
// value: none for a tax code), a date, a Null.
struct Fixture : ValueRowsData {
    // Adds one field and its value together, so the field list and the single row grow in step.
    // The first call creates the row, and returning the object allows the calls to be chained.
    Fixture& set(const char* name, const QVariant& value)
    {
        FieldType type = FieldType::String;
        int scale = 0;
        switch (valueKind(value)) {
        case ValueKind::Decimal:
            type = FieldType::Bcd;
            scale = value.value<Decimal>().scale();
            break;
        case ValueKind::DateTime:
            type = FieldType::DateTime;
            break;
        case ValueKind::Double:
            type = FieldType::Float;
            break;
        case ValueKind::Int32:
            type = FieldType::Integer;
            break;
        // Texts and Nulls fall through to a String field without decimal places, so a Null value
        // here makes a text column.
        default:
            break;
        }
        fields << TemplateField(QString::fromLatin1(name), type, scale);
        if (rows.isEmpty())
            rows << QVariantList();
        rows.last() << value;
        return *this;
    }
    Fixture& set(const char* name, const char* text) { return set(name, QVariant(QString::fromUtf8(text))); }
};

// Goods lines: name, measure, quantity, sum.
ValueRowsData goods(const QList<std::tuple<const char*, const char*, double, const char*>>& lines)
{
    ValueRowsData l;
    l.fields << TemplateField(QStringLiteral("Numb"), FieldType::Integer)
             << TemplateField(QStringLiteral("WareName"), FieldType::String)
             << TemplateField(QStringLiteral("MesName"), FieldType::String)
             << TemplateField(QStringLiteral("Amount"), FieldType::Float)
             << TemplateField(QStringLiteral("SummWare"), FieldType::Bcd, 2)
             << TemplateField(QStringLiteral("Price"), FieldType::Bcd, 2)
             << TemplateField(QStringLiteral("VAT"), FieldType::Bcd, 2)
             << TemplateField(QStringLiteral("VATVAL"), FieldType::Bcd, 4)
             << TemplateField(QStringLiteral("woVAT"), FieldType::Bcd, 4);
    int n = 0;
    // Each line holds its values in the order of the fields above. The last four are the same for
    // every line and do not follow from its quantity or sum, so do not use them to check
    // arithmetic.
    for (const auto& [name, measure, amount, summ] : lines)
        l.rows << QVariantList{++n, QString::fromUtf8(name), QString::fromUtf8(measure), amount, dec(summ), dec("100"),
            dec("20"), dec("40"), dec("200")};
    return l;
}

// The tax and bank codes are given as numbers and have lost their leading zeros: 274062111 must
// print as 0274062111 and 44525225 as 044525225. The Null CorAcc checks that its label is printed
// with nothing after it.
Fixture warrantHeader()
{
    Fixture h;
    h.set("Doc_Num", "15")
        .set("Doc_Date", date(2026, 5, 7))
        .set("DateTo", date(2026, 6, 1))
        .set("FIO", "Петров Петр Петрович")
        .set("Post", "экспедитор")
        .set("customer", "АО Поставщик")
        .set("PspSer", "4510")
        .set("PspNum", "123456")
        .set("PspDate", date(2020, 3, 5))
        .set("PspOwner", "ОВД Тверского района г. Москвы")
        .set("OrgName", "ООО Ромашка")
        .set("Address", "г. Ольмарск, ул. Садовая, 3")
        .set("INN", dec("274062111"))
        .set("OKPO", "12345678")
        .set("OrgName2", "ООО Лютик")
        .set("Address2", "г. Тула")
        .set("INN2", dec("7100123456"))
        .set("Bank", "ПАО Банк")
        .set("BIK", dec("44525225"))
        .set("Acc", "40702810000000000001")
        .set("CorAcc", nullValue())
        .set("Chif", "Иванов И. И.")
        .set("Buh", "Сидорова А. А.");
    return h;
}

// The performer and the customer's person are Null, so the act must print blank lines to sign on
// where their names would stand.
Fixture actHeader()
{
    Fixture h;
    h.set("Doc_Num", "7")
        .set("Doc_Date", date(2026, 5, 7))
        .set("OrgName", "ООО Ромашка")
        .set("Address", "г. Ольмарск")
        .set("performer", nullValue())
        .set("customer", "ООО Лютик")
        .set("CusPerson", nullValue())
        .set("DocCurName", "руб")
        .set("DocCurPartName", "коп")
        .set("VAT", dec("20"));
    return h;
}

// The tax amount is chosen by the rate text: "0" gives no tax, anything else 946.42. That figure
// fits a rate of 20, where 5678.50 × 20 / 120 = 946.4167, so another rate would need its own
// amount.
Fixture payInHeader(const char* rate)
{
    Fixture h;
    h.set("Doc_Num", "42")
        .set("Doc_Date", date(2026, 5, 7))
        .set("OrgName", "ООО Ромашка")
        .set("OKPO", "12345678")
        .set("Summ", dec("5678.50"))
        .set("VAT", dec(rate))
        .set("VatVal", dec(QByteArray(rate) == "0" ? "0.00" : "946.42"))
        .set("BasePM", "реализация товара (выручка)")
        .set("Payer", "Петров П. П.")
        .set("ExtInfo", "чек № от")
        .set("Buh", "Сидорова А. А.")
        .set("Casser", "Кузнецова Е. В.")
        .set("DocCurName", "руб")
        .set("DocCurPartName", "коп");
    return h;
}

// The offset sum is the smaller of the two debts, 700.25 against 1500.
Fixture offsetHeader()
{
    Fixture h;
    h.set("Doc_Num", "3")
        .set("Doc_Date", date(2026, 5, 7))
        .set("OrgName1", "ООО Ромашка")
        .set("Summ1", dec("1500"))
        .set("Doc1", "Договор поставки № 12 от 01.02.2026")
        .set("OrgName2", "ООО Лютик")
        .set("Summ2", dec("700.25"))
        .set("Doc2", "Договор услуг № 5 от 03.03.2026")
        .set("Summ", dec("700.25"))
        .set("Name1", "Иванов И. И.")
        .set("Post1", "Директор")
        .set("Name2", "Смирнов С. С.")
        .set("Post2", "Директор")
        .set("DocCurName", "руб")
        .set("DocCurPartName", "коп");
    return h;
}

// Drops the cell addresses and keeps the texts, so the checks do not depend on where in the sheet
// a text stands.
QStringList values(const QJsonObject& cells)
{
    QStringList out;
    for (auto it = cells.begin(); it != cells.end(); ++it)
        out << it.value().toString();
    return out;
}

class DocBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running without a directory to write
        // to.
        ASSERT_TRUE(dir.isValid());
        // The template directory is found relative to this source file, so the test needs the
        // source tree beside it.
        qputenv("QRT_DOCS_TEMPL",
            QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../../docs_templ")).toUtf8());
    }
    // The variable belongs to the whole process, so it is removed to keep it from affecting other
    // tests.
    void TearDown() override { qunsetenv("QRT_DOCS_TEMPL"); }
    QTemporaryDir dir;
};

} // namespace

TEST(DocMoneyText, WholeUnitsNamesAndHundredthsRoundedFirst)
{
    struct Case {
        QVariant sum;
        // Asks for a second blank before the hundredths; the cash order's receipt is printed in
        // that form.
        bool extraBlank;
        const char* want;
    } cases[] = {
        {dec("5678.50"), false, "5678 руб. 50 коп"},
        {dec("5678.50"), true, "5678 руб.  50 коп"},
        {dec("700.25"), false, "700 руб. 25 коп"},
        {dec("1500"), false, "1500 руб. 00 коп"},
        {0.995, false, "1 руб. 00 коп"},
        {dec("-5.5"), false, "-5 руб. 50 коп"},
        {0.29, false, "0 руб. 29 коп"},
        {nullValue(), false, "0 руб. 00 коп"},
    };
    // Rounding comes before the split into units and hundredths: 0.995 becomes 1.00 and gives 1
    // and 00. The double 0.29 times 100 lies just below 29, so cutting it off would give 28. A
    // negative sum shows its sign on the units alone, and Null counts as zero.
    for (const Case& c : cases)
        EXPECT_EQ(
            DocMoneyText(c.sum, QStringLiteral("руб"), QStringLiteral("коп"), c.extraBlank), QString::fromUtf8(c.want))
            << c.want;
}

// A new order's sum: the lines of a warehouse operation or reservation, else
// the operation's own sum; in the system currency when the operation has one.
TEST(PayInSum, FromTheLinesOrTheOperation)
{
    // Shows which figure wins. In the system currency the first values of the lines are added, 100
    // + 250 = 350. Otherwise quantity times price is used, 2 × 12.5 + 3 × 10 = 55, unless the line
    // brings its own sum: 80 is taken and not 2 × 12.5 = 25. Without lines the operation's SummSys
    // or PriceOper decides.
    struct Case {
        const char* what;
        int operVid;
        QVariant sysCurrency, summSys, priceOper;
        QList<PayInLine> lines;
        const char* want;
    } cases[] = {
        {"warehouse, system currency", 1, 1, 0.0, 0.0, {{100.0, QVariant(), 1.0, 90.0}, {250.0, QVariant(), 5.0, 45.0}},
            "350"},
        {"reservation, own currency", 201, nullValue(), nullValue(), 0.0,
            {{nullValue(), QVariant(), 2.0, 12.5}, {nullValue(), QVariant(), 3.0, 10.0}}, "55"},
        {"warehouse editor's lines", 1, nullValue(), nullValue(), 0.0, {{nullValue(), 80.0, 2.0, 12.5}}, "80"},
        {"money, system currency", 2, 1, 1234.56, 20.0, {}, "1234.56"},
        {"money, own currency", 2, nullValue(), nullValue(), 20.5, {}, "20.5"},
    };
    for (const Case& c : cases) {
        // A fresh data set for each case, so that values from the previous one cannot leak in.
        ClientDataSet oper;
        oper.createDataSet({*FieldDef::fromNotation(u"OperVid I"), *FieldDef::fromNotation(u"Id_CurrencySys I"),
            *FieldDef::fromNotation(u"SummSys F"), *FieldDef::fromNotation(u"PriceOper F")});
        oper.append();
        oper.setValue(u"OperVid", c.operVid);
        oper.setValue(u"Id_CurrencySys", c.sysCurrency);
        oper.setValue(u"SummSys", c.summSys);
        oper.setValue(u"PriceOper", c.priceOper);
        oper.post();
        // Both sides are compared as money values, so the wanted text need not repeat the scale of
        // the result.
        EXPECT_EQ(PayInSumm(oper, c.lines), *DocMoney::fromVariant(QString::fromLatin1(c.want))) << c.what;
    }
}

TEST_F(DocBooks, EachBookFilledReadBackAndPrinted)
{
    // The table below stores plain pointers to these headers and line sets, so they must stay
    // alive until the loop has ended.
    const Fixture warrant = warrantHeader();
    // The second line has quantity 0, which must appear as "0" and not as an empty cell.
    const ValueRowsData warrantLines
        = goods({{"Кабель медный", "м", 120, "0"}, {"Коробка распределительная", "шт", 0, "0"}});
    const Fixture act = actHeader();
    const ValueRowsData actLines = goods({{"Монтаж кабеля", "м", 2, "240"}, {"Наладка", "усл", 1, "120"}});
    // The total is 240 + 120 = 360, and 60 is the tax contained in it at 20 percent: 360 × 20 /
    // 120.
    const DocTotals actTotals{DocMoney::fromInt(360), DocMoney::fromInt(60), 2};
    const Fixture payIn = payInHeader("20");
    // The same order at a zero rate, used to check that the tax line disappears entirely and is
    // not printed with a zero amount.
    const Fixture payInNoVat = payInHeader("0");
    const Fixture offset = offsetHeader();
    struct Book {
        const char* file;
        QList<DocMarker> markers;
        const TemplateData* header;
        const TemplateData* lines;
        QStringList cells; // whole cell texts the book must hold
        QStringList absent; // texts no cell may contain
    } books[] = {
        {"Warrant.xlsx", WarrantMarkers(warrant), &warrant, &warrantLines,
            {"Доверенность №15", "01 Июня 2026 г.", "ООО Ромашка г. Ольмарск, ул. Садовая, 3", "ООО Лютик г. Тула",
                "Счет №40702810000000000001 в ПАО Банк, БИК 044525225, корр. сч.", "Петров Петр Петрович экспедитор",
                "Доверенность выдана: Петров Петр Петрович", "Паспорт: серия 4510№123456",
                "Кем выдан ОВД Тверского района г. Москвы", "Дата выдачи: 05 Марта 2020 г.",
                "На получение от АО Поставщик", "(Иванов И. И.)", "(Сидорова А. А.)", "0274062111",
                "Коробка распределительная", "0"},
            {}},
        {"FinalAct.xlsx", FinalActMarkers(act, actTotals, 3), &act, &actLines,
            {"Акт №7\nот 07 Мая 2026 г.", "Адрес: г. Ольмарск", "Заказчик: ООО Лютик",
                "Всего оказано услуг на сумму: Триста шестьдесят рублей 00 копеек", "Заказчик:________________",
                "Исполнитель:________________", "360.00", "3.00", "Монтаж кабеля", "Наладка"},
            {}},
        {"PayIn.xlsx", PayInMarkers(payIn), &payIn, nullptr,
            {"07 Мая 2026 г.", "К приходному кассовому ордеру\n№42 от 07 Мая 2026 г.",
                "Принято от Петров П. П.\nОснование: реализация товара (выручка)\nсумма: Пять тысяч шестьсот "
                "семьдесят восемь рублей 50 копеек\nв том числе НДС: 946 руб. 42 коп\nПриложение:чек № от",
                "Принято от Петров П. П.\nОснование: реализация товара (выручка)\nсумма: 5678 руб.  50 коп Пять "
                "тысяч шестьсот семьдесят восемь рублей 50 копеек\nв том числе НДС: 946 руб. 42 коп\n",
                "Кузнецова Е. В."},
            {}},
        {"PayIn.xlsx", PayInMarkers(payInNoVat), &payInNoVat, nullptr,
            {"Принято от Петров П. П.\nОснование: реализация товара (выручка)\nсумма: 5678 руб.  50 коп Пять "
             "тысяч шестьсот семьдесят восемь рублей 50 копеек\n"},
            {"в том числе НДС"}},
        {"Offset.xlsx", ActCLMarkers(offset), &offset, nullptr,
            {"Акт взаимозачета №3", "3", "от 07 Мая 2026 г.", "700 руб. 25 коп",
                "Задолженность ООО Ромашка перед ООО Лютик составляет 1500 руб. 00 коп по следующим договорам:",
                "Задолженность ООО Лютик перед ООО Ромашка составляет 700 руб. 25 коп по следующим договорам:",
                "Договор поставки № 12 от 01.02.2026", "Смирнов С. С."},
            {}},
    };
    QStringList printed;
    int n = 0;
    for (const Book& b : books) {
        // The running number keeps the two books made from PayIn.xlsx apart; without it the second
        // would overwrite the first and its PDF as well.
        const QString path = dir.filePath(QStringLiteral("book%1_").arg(++n) + QString::fromLatin1(b.file));
        DocPrintJob job;
        job.templateFile = QString::fromLatin1(b.file);
        job.markers = b.markers;
        job.header = b.header;
        job.lines = b.lines;
        // The book is saved and then read back from disk, so the checks see what a reader of the
        // file gets and not the state in memory.
        FillDocTemplate(job).save(path);
        printed << path;
        const QStringList cells = values(SheetReadBack(path));
        // A text that still begins with a caret is treated as a marker that was not replaced.
        for (const QString& c : cells)
            EXPECT_FALSE(c.startsWith(u'^')) << b.file << ": " << c.toStdString();
        // Wanted texts must equal a whole cell, including line breaks and double blanks, whereas
        // the unwanted ones below are searched for inside cells.
        for (const QString& want : b.cells)
            EXPECT_TRUE(cells.contains(want)) << b.file << ": " << want.toStdString();
        for (const QString& absent : b.absent)
            EXPECT_TRUE(cells.filter(absent).isEmpty()) << b.file << ": " << absent.toStdString();
    }

    // The program goes by either of two names, depending on the installation.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Skipping here leaves out just the printing; the cell checks of each book have already run.
    if (office.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QProcess convert;
    // A profile inside the temporary directory keeps the run apart from the user's settings and
    // from an instance that is already open. All books are converted in one run, as starting the
    // program is the slow part.
    convert.start(office,
        QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), dir.path()}
            + printed);
    // Allows up to five minutes; the wait also fails if the program could not be started.
    ASSERT_TRUE(convert.waitForFinished(300000));
    // A text of each book as the printed page holds it.
    const char* const onPage[] = {"Паспорт: серия 4510№123456", "Всего оказано услуг на сумму: Триста шестьдесят",
        "в том числе НДС: 946 руб. 42 коп", "сумма: 5678 руб.  50 коп", "Акт взаимозачета №3"};
    // The expected page texts are matched to the books by position, so a book added to or moved in
    // the table needs the same change in that list.
    for (int i = 0; i < printed.size(); ++i) {
        // The converter keeps the base name, so book1_Warrant.xlsx becomes book1_Warrant.pdf in
        // the same directory.
        const QString pdf = QFileInfo(printed[i]).completeBaseName() + QStringLiteral(".pdf");
        QProcess text;
        // The final dash sends the text to standard output, from where it is read below.
        text.start(pdftotext, {QStringLiteral("-layout"), dir.filePath(pdf), QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(30000));
        EXPECT_EQ(text.exitCode(), 0) << pdf.toStdString();
        // Runs of white space are reduced to single blanks on both sides, since the page layout
        // adds spacing of its own. The double blank in the cash order's sum is therefore checked
        // in the cells and not here.
        const QString out = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        EXPECT_TRUE(out.contains(QString::fromUtf8(onPage[i]).simplified())) << pdf.toStdString() << "\n"
                                                                             << out.toStdString();
    }
}
