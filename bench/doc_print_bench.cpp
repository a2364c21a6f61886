// The transfer document's template filled with 1,000 goods lines and saved
// (markers, header fields, the table grown row by row with its rows fitted,
// the page count) against XlsxNewBook writing the same cells into a new book.

#include "BenchRatio.h"
#include "DocPrint.h"
#include "XlsxWriter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qrt;
using namespace qrt::client;

namespace {

// The parse result is dereferenced without a test, so the text has to be a valid decimal, as the
// literals passed below are ("20", "100", "240").
QVariant dec(const QString& text)
{
    return decimalValue(*Decimal::fromString(text));
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because Qt picks its platform plugin in that constructor;
    // offscreen lets the run go without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The template folder is found from the path the compiler saw for this source, so the run
    // needs the source tree still in place there.
    const QString source = QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../docs_templ"));
    qputenv("QRT_DOCS_TEMPL", source.toUtf8());
    QTemporaryDir dir;

    // The row's values are matched to the fields by position: thirteen strings in the order of the
    // name list, then the VAT rate as the fourteenth. A field added to one list needs its value at
    // the same place in the other.
    ValueRowsData header;
    for (const char* name : {"Doc_Num", "OrgName", "Address", "Sender_Name", "Bayer_Name", "Bayer_Address", "Chif",
             "Buh", "DocCurName", "INN", "KPP", "Bayer_INN", "Bayer_KPP"})
        header.fields << TemplateField(QString::fromLatin1(name), FieldType::String);
    header.fields << TemplateField(QStringLiteral("VAT"), FieldType::Bcd, 2, QStringLiteral("0%"));
    header.rows << QVariantList{QStringLiteral("17"), QStringLiteral("ООО Ромашка"), QStringLiteral("Москва"),
        QStringLiteral("ООО Склад"), QStringLiteral("ИП Петров"), QStringLiteral("Тула"), QStringLiteral("Иванов"),
        QStringLiteral("Сидорова"), QStringLiteral("руб"), QStringLiteral("0772012345"), QStringLiteral("077201001"),
        QStringLiteral("7100123456"), QStringLiteral("710001001"), dec(QStringLiteral("20"))};

    ValueRowsData lines;
    const QStringList names{QStringLiteral("Numb"), QStringLiteral("WareCode"), QStringLiteral("WareName"),
        QStringLiteral("MesName_Code"), QStringLiteral("MesName_calc"), QStringLiteral("Amount"),
        QStringLiteral("Price"), QStringLiteral("woVAT"), QStringLiteral("Akz"), QStringLiteral("VatVal"),
        QStringLiteral("SummWare"), QStringLiteral("Country_code"), QStringLiteral("Country_calc"),
        QStringLiteral("GTD")};
    for (const QString& name : names) {
        // The four money columns are declared as decimals of scale 2 and get their values through
        // dec(); the rest, Amount among them, travel as text.
        const bool money = name == QLatin1String("Price") || name == QLatin1String("woVAT")
            || name == QLatin1String("VatVal") || name == QLatin1String("SummWare");
        lines.fields << (money ? TemplateField(name, FieldType::Bcd, 2) : TemplateField(name, FieldType::String));
    }
    // Each line is the same sum: 2 pieces at 100 make 200, 20% VAT adds 40, and the total is 240.
    for (int i = 1; i <= 1000; ++i)
        lines.rows << QVariantList{QString::number(i), QStringLiteral("A-%1").arg(i),
            QStringLiteral("Кабель силовой медный с изоляцией из поливинилхлоридного пластиката, позиция %1").arg(i),
            QStringLiteral("796"), QStringLiteral("шт"), QStringLiteral("2"), dec(QStringLiteral("100")),
            dec(QStringLiteral("200")), QStringLiteral("без акциза"), dec(QStringLiteral("40")),
            dec(QStringLiteral("240")), QStringLiteral("643"), QStringLiteral("Россия"),
            QStringLiteral("10130010/010126/0000001")};
    // Kept by hand in step with the loop above: 1,000 × 240 = 240,000 and 1,000 × 40 = 40,000.
    // Changing the line count or the prices means changing these too.
    const DocTotals totals{DocMoney::fromInt(240000), DocMoney::fromInt(40000), 1000};

    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.xlsx"));
    const auto result = bench::sideBySide(
        5,
        [&] {
            // The markers are built inside the measured call on both sides, so their cost weighs
            // equally.
            FillDocTemplate({QStringLiteral("UPD.xlsx"), UpdMarkers(header, totals), &header, &lines,
                                QStringLiteral("^Numb"), true, true})
                .save(ours);
        },
        [&] {
            XlsxNewBook book(QStringLiteral("УПД"));
            const QList<DocMarker> markers = UpdMarkers(header, totals);
            for (int i = 0; i < markers.size(); ++i)
                book.setValue(i + 1, 1, markers.at(i).value);
            for (int r = 0; r < lines.recordCount(); ++r)
                for (int c = 0; c < lines.fieldCount(); ++c)
                    book.setValue(20 + r, c + 1, lines.value(r, c));
            book.save(theirs);
        });
    // The results are in seconds, hence the factor of 1000 for the note.
    bench::reportRatio("transfer document template filled with 1,000 lines and saved vs XlsxNewBook", 2.0, result,
        QStringLiteral("%1 ms against %2 ms")
            .arg(result.ours * 1000, 0, 'f', 0)
            .arg(result.theirs * 1000, 0, 'f', 0)
            .toStdString());
    return 0;
}
