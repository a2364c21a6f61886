/*
 * Composes the marker texts for the waybill, the delivery note and the warehouse request. The
 * three marker builders read header fields through DocFieldValue and DocFieldText and take line
 * totals that the caller has already summed. Shared helpers give them the same wording for party
 * lines, amounts in words and dates. Nothing here touches a workbook: the result is a list of tags
 * and values, to be replaced in the order given.
 */
#include "DocShipPrint.h"

#include "ExcelTemplate.h"
#include "NumTools.h"
#include "SharedHelpers.h"

namespace qrt::client {

namespace {

// The amount in words after the document's lead text, in its currency.
QString shipSummWords(const TemplateData& h, DocMoney summ)
{
    // If DocCurName is empty, SumToWordsCur writes roubles and kopecks itself and ignores
    // DocCurPartName.
    return QStringLiteral("Всего отпущено на сумму ")
        + SumToWordsCur(summ.rounded(2).toDecimal(2), DocFieldText(h, QStringLiteral("DocCurName")),
            DocFieldText(h, QStringLiteral("DocCurPartName")));
}

QString shipDate(const TemplateData& h, const QString& format)
{
    const QVariant v = DocFieldValue(h, QStringLiteral("Doc_Date"));
    // A pure date becomes midnight of that day, so both kinds of value reach the formatter as a
    // date with time.
    const QDateTime dt = valueKind(v) == ValueKind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
    return FormatDateGenitive(format, dt);
}

} // namespace

QString DocRequisitesLine(const QString& name, const QString& address, const QString& acc, const QString& bank,
    const QString& bik, const QString& corAcc)
{
    QString line = name.trimmed();
    // Appends to the captured line, so the order of the calls below is the order of the printed
    // parts. A blank value drops its lead text too: with no account but a bank filled in, " в "
    // and the bank follow directly after the name or address.
    const auto part = [&line](const char* lead, const QString& value) {
        if (!value.trimmed().isEmpty())
            line += QString::fromUtf8(lead) + value.trimmed();
    };
    part(", ", address);
    part(", р/с ", acc);
    part(" в ", bank);
    part(", БИК ", PadRequisiteCode(QStringLiteral("BIK"), bik.trimmed()));
    part(", корр/с ", corAcc);
    return line;
}

QString DocPartyLine(const TemplateData& h, const QString& prefix)
{
    const auto field = [&](const char* name) { return DocFieldText(h, prefix + QLatin1String(name)); };
    // The consignor's name is in OrgName, while the other parties have theirs under the prefix, as
    // in RC_Name. The other fields follow one pattern for all parties: Address, RC_Address,
    // Payer_Address.
    return DocRequisitesLine(field(prefix.isEmpty() ? "OrgName" : "Name"), field("Address"), field("Acc"),
        field("Bank"), field("BIK"), field("CorAcc"));
}

QString DocBruttoWords(DocMoney tonnes)
{
    // The units are ten-thousandths, so after rounding to three places the division by ten is
    // exact and gives kilograms. Rounding first lets a carry reach the tonnes: 1.9996 becomes
    // 2.000, then 2000 kilograms, and prints "Два 000".
    const std::int64_t kilograms = tonnes.rounded(3).units() / 10;
    const std::int64_t whole = kilograms / 1000;
    const std::int64_t rest = kilograms % 1000;
    // NumToWords accepts digits only, so the sign is taken off here and put back as a word below.
    // It is judged from the kilograms because whole is 0 for a mass such as -0.5, which prints
    // "Минус ноль 500".
    const QString words = NumToWords(QString::number(whole < 0 ? -whole : whole));
    return (kilograms < 0 ? QStringLiteral("Минус ") + words.toLower() : words) + u' '
        + QStringLiteral("%1").arg(rest < 0 ? -rest : rest, 3, 10, QLatin1Char('0'));
}

QList<DocMarker> WBillMarkers(const TemplateData& h, const DocShipTotals& t)
{
    // The column headings name both the currency and its hundredths: "руб" and "коп" give "руб.
    // коп".
    const QString currency = DocFieldText(h, QStringLiteral("DocCurName")) + QStringLiteral(". ")
        + DocFieldText(h, QStringLiteral("DocCurPartName"));
    const QString count = NumToWords(QString::number(t.lines));
    const QString brutto = DocBruttoWords(t.brutto);
    return {
        {QStringLiteral("^PriceCol"), QStringLiteral("Цена, ") + currency},
        {QStringLiteral("^SummCol"), QStringLiteral("Сумма, ") + currency},
        {QStringLiteral("^OrgNameAdv"), DocPartyLine(h, QString())},
        {QStringLiteral("^RCAdv"), DocPartyLine(h, QStringLiteral("RC_"))},
        {QStringLiteral("^PayerAdv"), DocPartyLine(h, QStringLiteral("Payer_"))},
        {QStringLiteral("^TotalSummAdv"), shipSummWords(h, t.summ)},
        {QStringLiteral("^SummOper2TT"), DocMoneyValue(t.summ, 2)},
        {QStringLiteral("^Doc_DateAdv1"), shipDate(h, QStringLiteral("dd mm yyyy"))},
        {QStringLiteral("^Doc_DateAdv2"), shipDate(h, QStringLiteral("dd mmmm yyyy г."))},
        {QStringLiteral("^NumCount"), count},
        {QStringLiteral("^NameCount"), count},
        {QStringLiteral("^PalaceCountSS"), DocMoneyValue(t.places, 4)},
        // The totals below the table: distinct markers, so they may go first.
        {QStringLiteral("^Brutto1"), DocMoneyValue(t.brutto, 4)},
        {QStringLiteral("^Brutto2"), DocMoneyValue(t.brutto, 4)},
        {QStringLiteral("^BruttoAdv1"), brutto},
        {QStringLiteral("^BruttoAdv2"), brutto},
    };
}

QList<DocMarker> InvMarkers(const TemplateData& h, const DocShipTotals& t)
{
    const QString currency = DocFieldText(h, QStringLiteral("DocCurName"));
    // An empty rate counts as 0, which makes the VAT 0 and leaves the sum without VAT equal to the
    // full sum.
    const DocMoney rate = DocMoney::fromVariant(DocFieldValue(h, QStringLiteral("VAT"))).value_or(DocMoney());
    const DocMoney hundred = DocMoney::fromInt(100);
    // The sum already includes VAT, so the tax is taken out of it: 120 at a rate of 20 gives 120 *
    // 20 / 120 = 20, and ^woVATTT gets 100. A rate of -100 would make the divisor zero, so the VAT
    // is then 0.
    const DocMoney vat = (rate + hundred).isZero() ? DocMoney() : t.summ * rate / (rate + hundred);
    const QString consignor = DocPartyLine(h, QString());
    return {
        {QStringLiteral("^PriceCol"), QStringLiteral("Цена, ") + currency},
        {QStringLiteral("^SummCol"), QStringLiteral("Сумма с учетом НДС, ") + currency},
        {QStringLiteral("^SummColwoVAT"), QStringLiteral("Сумма без учета НДС, ") + currency},
        {QStringLiteral("^SummVat"), QStringLiteral("Сумма, ") + currency},
        {QStringLiteral("^OrgNameAdv"), consignor},
        {QStringLiteral("^OrgNameAdv2"), consignor},
        {QStringLiteral("^RCAdv"), DocPartyLine(h, QStringLiteral("RC_"))},
        {QStringLiteral("^PayerAdv"), DocPartyLine(h, QStringLiteral("Payer_"))},
        {QStringLiteral("^TotalSummAdv"), shipSummWords(h, t.summ)},
        {QStringLiteral("^WareCount"), NumToWords(QString::number(t.lines))},
        {QStringLiteral("^AmountTT"), DocMoneyValue(t.amount, 4)},
        {QStringLiteral("^woVATTT"), DocMoneyValue(t.summ - vat, DocMoney::kScale)},
        {QStringLiteral("^SummOper2TT"), DocMoneyValue(t.summ, 2)},
        {QStringLiteral("^TotalVAT"), DocMoneyValue(vat, DocMoney::kScale)},
    };
}

QList<DocMarker> WHOrdMarkers(const TemplateData& h, int lines, const QDateTime& printed, const QString& manager)
{
    const QString expeditor = DocFieldText(h, QStringLiteral("Expeditor"));
    const QVariant shipping = DocFieldValue(h, QStringLiteral("Doc_Date"));
    // The weekday needs a plain date. Without a valid one, nothing is printed after the comma in
    // ^DateAdv.
    const QDate day = valueKind(shipping) == ValueKind::Date ? shipping.toDate() : shipping.toDateTime().date();
    QString comment = DocFieldText(h, QStringLiteral("OpComment"));
    // Line breaks stored as carriage return and line feed are reduced to the line feed alone.
    comment.remove(u'\r');
    // Only ^OpComment sets fit, so its row grows with the wrapped comment. With no forwarder, 47
    // underscores are printed in place of the name.
    return {
        {QStringLiteral("^Doc_NumAdv"),
            QStringLiteral("Заявка на склад №") + DocFieldText(h, QStringLiteral("Doc_Num")) + QStringLiteral(" от ")
                + FormatDateGenitive(QStringLiteral("dd mmmm yyyy г."), printed)},
        {QStringLiteral("^TotalAmount"), QStringLiteral("Всего наименований: ") + QString::number(lines)},
        {QStringLiteral("^PayerAdv"), QStringLiteral("Получатель: ") + DocFieldText(h, QStringLiteral("Payer"))},
        {QStringLiteral("^DateAdv"),
            QStringLiteral("Дата отгрузки: ") + shipDate(h, QStringLiteral("dd mmmm yyyy г.")) + QStringLiteral(", ")
                + (day.isValid() ? DayOfWeekName(day) : QString())},
        {QStringLiteral("^User"), QStringLiteral("Менеджер: ") + manager},
        {QStringLiteral("^ExpeditorAdv"),
            expeditor.isEmpty() ? QStringLiteral("Экспедитор:") + QString(47, u'_')
                                : QStringLiteral("Экспедитор: ") + expeditor},
        {QStringLiteral("^OpComment"), QStringLiteral("Комментарий: \n") + comment, true},
    };
}

} // namespace qrt::client
