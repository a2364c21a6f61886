/*
 * Turns a document's header, goods lines and totals into a filled Excel workbook. The marker
 * builders compose the texts that no single header field holds, such as titles with a date or
 * INN/KPP pairs, and FillDocTemplate puts them into the template. It then fills the plain header
 * fields and the table rows, and counts pages last. The builders read the header at its current
 * row, so the caller must have it positioned there.
 */
#include "DocPrint.h"

#include "DocLineCalc.h"
#include "NumTools.h"
#include "SharedHelpers.h"
#include "XlsxDesktop.h"

#include <QRegularExpression>

namespace qrt::client {

namespace {

// The header's value of the field (any letter case); Null when it has none.
QVariant fieldOf(const TemplateData& data, const QString& name)
{
    // The first field whose name matches wins. A missing field and a field holding Null look alike
    // to the callers.
    for (int i = 0; i < data.fieldCount(); ++i)
        if (data.field(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return data.value(data.currentRow(), i);
    return nullValue();
}

QString textOf(const TemplateData& data, const QString& name)
{
    const QVariant v = fieldOf(data, name);
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return QString();
    // Decimal is the program's own type, so its text comes from its own toString and not from
    // QVariant.
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    default:
        return v.toString().trimmed();
    }
}

// An INN, KPP or BIK field as printed, with its leading zeros.
QString codeOf(const TemplateData& data, const QString& name)
{
    return PadRequisiteCode(name, textOf(data, name));
}

QString genitiveDate(const TemplateData& data, const QString& name)
{
    const QVariant v = fieldOf(data, name);
    // Anything but a date, Null included, prints as empty text, so a title keeps its " от " with
    // nothing after it.
    if (valueKind(v) != ValueKind::DateTime && valueKind(v) != ValueKind::Date)
        return QString();
    // The formatter is given a date with a time, so a plain date is set to midnight.
    const QDateTime dt = valueKind(v) == ValueKind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    return FormatDateGenitive(QStringLiteral("dd mmmm yyyy г."), dt);
}

DocMoney rateOf(const TemplateData& data)
{
    // A header without a readable VAT field counts as a rate of 0: the VAT is then 0 and the sum
    // without VAT equals the total.
    return DocMoney::fromVariant(fieldOf(data, QStringLiteral("VAT"))).value_or(DocMoney());
}

QVariant number(DocMoney value, int places)
{
    // toDecimal rounds half to even, so the places asked for decide the printed figure: 12.345 at
    // two places is 12.34.
    return decimalValue(value.toDecimal(places));
}

QString codePair(const TemplateData& h, const QString& inn, const QString& kpp)
{
    // The slash is written whatever the two fields hold.
    return codeOf(h, inn) + u'/' + codeOf(h, kpp);
}

QString docNumTitle(const TemplateData& h, const QString& title)
{
    // A number of 15 under "Счет №" gives "Счет №15 от " and then the date in words.
    return title + textOf(h, QStringLiteral("Doc_Num")) + QStringLiteral(" от ")
        + genitiveDate(h, QStringLiteral("Doc_Date"));
}

QString paymentDocument(const TemplateData& h)
{
    // With neither field filled the text still prints, ending in "№ /".
    return QStringLiteral("К платежно-расчетному документу № ") + textOf(h, QStringLiteral("ExtDocNum")) + u'/'
        + genitiveDate(h, QStringLiteral("ExtDocDate"));
}

// The totals' markers the transfer document and the VAT invoice share.
QList<DocMarker> vatTotals(const DocTotals& totals)
{
    // Both figures are printed as the caller totalled them, with no use of the header's rate.
    return {{QStringLiteral("^VATValTT"), number(totals.vatVal, 2)},
        {QStringLiteral("^SummOper2TT"), number(totals.summ, 2)}};
}

QList<DocMarker> currencyAndVat(const TemplateData& h, const DocTotals& totals)
{
    // This VAT is worked out anew from the total sum and the header's rate, to four places, so it
    // may differ slightly from the ^VATValTT figure, which comes ready in the totals.
    return {{QStringLiteral("^DocCurNameAdv"), QStringLiteral("Валюта: ") + textOf(h, QStringLiteral("DocCurName"))},
        {QStringLiteral("^TotalVAT"), number(DocFooterOf(totals.summ, rateOf(h)).vat, DocMoney::kScale)}};
}

QString replacedAnyCase(QString text, const QString& what, const QString& with)
{
    // Escaping makes the search text literal, and each occurrence is replaced. The replacement
    // isn't escaped: a backslash with a digit in it would be read as a group reference.
    return text.replace(QRegularExpression(QRegularExpression::escape(what),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption),
        with);
}

} // namespace

QVariant DocFieldValue(const TemplateData& header, const QString& name)
{
    return fieldOf(header, name);
}

QString DocFieldText(const TemplateData& header, const QString& name)
{
    return textOf(header, name);
}

XlsxWorkbook FillDocTemplate(const DocPrintJob& job)
{
    XlsxWorkbook book = XlsxWorkbook::open(TemplatePath(job.templateFile));
    // Rows fitted as the office suite prints them, whatever the screen.
    const ExcelCanvas canvas(96);
    // Composed markers go in ahead of the header's own fields, in list order. Several begin with a
    // field's name, as ^INNAdv does with INN. Only markers that ask for fitting pass the canvas
    // on.
    for (const DocMarker& marker : job.markers)
        ReplaceExcelTag(book, std::nullopt, marker.tag, marker.value, false, marker.fit ? &canvas : nullptr);
    if (job.header)
        FillExcelFieldTags(*job.header, book, std::nullopt);
    // The header and the lines are optional, and a job without lines leaves the template's table
    // alone.
    if (job.lines)
        FillExcelTableRows(*job.lines, book, std::nullopt, job.anchor, job.margin);
    // Counted after the rows are in, since they decide how many pages there are.
    if (job.pageCount)
        ReplaceExcelTag(book, std::nullopt, QStringLiteral("^PageCount"), book.printedPageCount(), false, nullptr);
    // Writes to the same ^PageCount marker as the step above, so with both flags set the plain
    // number goes in first.
    if (job.breakWords) {
        // One less than the pages: three pages give the words for 2, and a single page gives the
        // dashes.
        const int breaks = book.printedPageCount() - 1;
        ReplaceExcelTag(book, std::nullopt, QStringLiteral("^PageCount"),
            breaks > 0 ? NumToWords(QString::number(breaks)) : QStringLiteral("-----------"), false, nullptr);
    }
    return book;
}

QString OrgNameWithLegalForm(const QString& orgName, bool withZao)
{
    // Matched anywhere in the name and in any letter case. "ООО Ромашка" becomes "Общество с
    // ограниченной ответственностью Ромашка (ООО Ромашка)". This form is tested first, so a name
    // holding both abbreviations has only this one expanded.
    if (orgName.contains(QStringLiteral("ООО"), Qt::CaseInsensitive))
        return replacedAnyCase(
                   orgName, QStringLiteral("ООО"), QStringLiteral("Общество с ограниченной ответственностью"))
            + QStringLiteral(" (") + orgName + u')';
    if (withZao && orgName.contains(QStringLiteral("ЗАО"), Qt::CaseInsensitive))
        return replacedAnyCase(orgName, QStringLiteral("ЗАО"), QStringLiteral("Закрытое акционерное общество"))
            + QStringLiteral(" (") + orgName + u')';
    // A name with neither form comes back unchanged, without the brackets; so does one with ЗАО
    // when withZao is false.
    return orgName;
}

QList<DocMarker> UpdMarkers(const TemplateData& h, const DocTotals& totals)
{
    const QString orgName = textOf(h, QStringLiteral("OrgName"));
    const QString bayer = textOf(h, QStringLiteral("Bayer_Name"));
    // Taken from the total and the header's rate, and used below for the sum without VAT: 120 at
    // 20 percent leaves 100.
    const DocFooter footer = DocFooterOf(totals.summ, rateOf(h));
    // ^BayerAdv is the beginning of ^BayerAdv_EX, and the longer marker is listed, and so
    // replaced, first.
    QList<DocMarker> markers{
        {QStringLiteral("^Doc_NumAdv"), docNumTitle(h, QStringLiteral("Счет-фактура №"))},
        {QStringLiteral("^OrgNameAdv"), OrgNameWithLegalForm(orgName, true) + QStringLiteral(", ") + orgName},
        {QStringLiteral("^AddressAdv"), QStringLiteral("Адрес: ") + textOf(h, QStringLiteral("Address"))},
        {QStringLiteral("^INNAdv"), codePair(h, QStringLiteral("INN"), QStringLiteral("KPP"))},
        {QStringLiteral("^SenderAdv"),
            textOf(h, QStringLiteral("Sender_Name")) + QStringLiteral(", ")
                + codePair(h, QStringLiteral("INN"), QStringLiteral("KPP"))},
        {QStringLiteral("^BayerAdv_EX"),
            bayer + QStringLiteral(", ") + codePair(h, QStringLiteral("Bayer_INN"), QStringLiteral("Bayer_KPP"))},
        {QStringLiteral("^DocAdv"), paymentDocument(h)},
        {QStringLiteral("^BayerAdv"), bayer + QStringLiteral(", ") + textOf(h, QStringLiteral("Bayer_Address"))},
        {QStringLiteral("^BayerAddressAdv"), QStringLiteral("Адрес: ") + textOf(h, QStringLiteral("Bayer_Address"))},
        {QStringLiteral("^BayerINNAdv"), codePair(h, QStringLiteral("Bayer_INN"), QStringLiteral("Bayer_KPP"))},
    };
    // Totals follow the header texts. The sum and its VAT have two places, while the sum without
    // VAT and ^TotalVAT keep four.
    markers << vatTotals(totals);
    markers << DocMarker{QStringLiteral("^woVATTT"), number(footer.woVat, DocMoney::kScale)};
    markers << currencyAndVat(h, totals);
    return markers;
}

QList<DocMarker> AfMarkers(const TemplateData& h, const DocTotals& totals)
{
    // Unlike the transfer document's markers, most values here carry their printed label, such as
    // "Продавец: ", so the label must not be repeated in the template. ЗАО stays abbreviated
    // because withZao is false.
    QList<DocMarker> markers{
        {QStringLiteral("^Doc_NumAdv"), docNumTitle(h, QStringLiteral("Счет-фактура №"))},
        {QStringLiteral("^OrgNameAdv"),
            QStringLiteral("Продавец: ") + OrgNameWithLegalForm(textOf(h, QStringLiteral("OrgName")), false)},
        {QStringLiteral("^AddressAdv"), QStringLiteral("Адрес: ") + textOf(h, QStringLiteral("Address"))},
        {QStringLiteral("^INNAdv"),
            QStringLiteral("ИНН/КПП продавца: ") + codePair(h, QStringLiteral("INN"), QStringLiteral("KPP"))},
        {QStringLiteral("^SenderAdv"),
            QStringLiteral("Грузоотправитель и его адрес: ") + textOf(h, QStringLiteral("Sender_Name")) + u'/'
                + textOf(h, QStringLiteral("Sender_Address2"))},
        {QStringLiteral("^RCAdv"),
            QStringLiteral("Грузополучатель и его адрес: ") + textOf(h, QStringLiteral("RC_Name")) + u'/'
                + textOf(h, QStringLiteral("RC_Address2"))},
        {QStringLiteral("^DocAdv"), paymentDocument(h)},
        {QStringLiteral("^BayerAdv"), QStringLiteral("Покупатель: ") + textOf(h, QStringLiteral("Bayer_Name"))},
        {QStringLiteral("^BayerAddressAdv"), QStringLiteral("Адрес: ") + textOf(h, QStringLiteral("Bayer_Address"))},
        {QStringLiteral("^BayerINNAdv"),
            QStringLiteral("ИНН/КПП покупателя: ")
                + codePair(h, QStringLiteral("Bayer_INN"), QStringLiteral("Bayer_KPP"))},
    };
    // The shared totals only: this list has no ^woVATTT, so a template for it can't rely on that
    // marker.
    markers << vatTotals(totals);
    markers << currencyAndVat(h, totals);
    return markers;
}

QList<DocMarker> DAccMarkers(const TemplateData& h, const DocTotals& totals)
{
    // The words are made from the sum at two places, with the names of the currency and of its
    // fractional part taken from the header.
    const QString words = SumToWordsCur(
        totals.summ.toDecimal(2), textOf(h, QStringLiteral("DocCurName")), textOf(h, QStringLiteral("DocCurPartName")));
    // The count in ^TotalAmount is the number of lines, not of goods units, and the sum itself
    // follows in its own marker, ^TotalSummAdv. The KPP is printed alone here, still padded by
    // codeOf. The signatories' brackets remain even when their names are empty.
    return {
        {QStringLiteral("^Doc_NumAdv"), docNumTitle(h, QStringLiteral("Счет №"))},
        {QStringLiteral("^AddressAdv"), QStringLiteral("Адрес: ") + textOf(h, QStringLiteral("Address"))},
        {QStringLiteral("^KPPAdv"), QStringLiteral("КПП: ") + codeOf(h, QStringLiteral("KPP"))},
        {QStringLiteral("^TotalAmount"), QStringLiteral("Всего наименований: %1 на сумму").arg(totals.lines)},
        {QStringLiteral("^TotalSummAdv"), words},
        {QStringLiteral("^ChifAdv"), u'(' + textOf(h, QStringLiteral("Chif")) + u')'},
        {QStringLiteral("^BuhAdv"), u'(' + textOf(h, QStringLiteral("Buh")) + u')'},
        {QStringLiteral("^TotalVAT"), number(DocFooterOf(totals.summ, rateOf(h)).vat, DocMoney::kScale)},
        {QStringLiteral("^customerAdv"), QStringLiteral("Заказчик: ") + textOf(h, QStringLiteral("customer"))},
        {QStringLiteral("^PayerAdv"), QStringLiteral("Плательщик: ") + textOf(h, QStringLiteral("Payer"))},
    };
}

} // namespace qrt::client
