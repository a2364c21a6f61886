/*
 * Keeps a goods line's VAT figures and split names in step with its price, its quantity and the
 * header's rate. AddVatLineFields has to give the data set its client-side fields first;
 * RecalcVatLine then reads the current line, lets RecalcDocLine work out the money and writes the
 * results back to the same line. It neither starts editing nor posts, which is left to the caller.
 * PackedCode stands apart and converts single tax codes.
 */
#include "DocVatLines.h"

#include "DocLineCalc.h"
#include "QrtValue.h"
#include "uDM.h"

namespace qrt::client {

namespace {

QString beforeFirstParen(const QString& text)
{
    const int open = text.indexOf(u'(');
    return open < 0 ? text : text.left(open).trimmed();
}

QString insideFirstParens(const QString& text)
{
    const int open = text.indexOf(u'(');
    if (open < 0)
        return {};
    // Without a closing parenthesis the rest of the text is taken, so "Россия (643" still gives
    // "643".
    const int close = text.indexOf(u')', open);
    return text.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

// A rate with two places, without the trailing zeros and the point when
// none is left ("20.00" -> "20", "10.50" -> "10.5").
QString rateText(DocMoney rate)
{
    QString text = rate.toDecimal(2).toString();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u'0')
        --end;
    // The point stops the loop above, so zeros of the whole part survive: "0.00" shrinks to "0."
    // and then to "0".
    if (end < text.size() && end > 0 && text.at(end - 1) == u'.')
        --end;
    text.truncate(end);
    return text;
}

} // namespace

void AddVatLineFields(ClientDataSet& lines, bool excise)
{
    QStringList defs{QStringLiteral("Numb I"), QStringLiteral("Price BCD18.4"), QStringLiteral("Price0 BCD18.4"),
        QStringLiteral("Amount0 F"), QStringLiteral("VAT BCD18.2"), QStringLiteral("VatStr S20"),
        QStringLiteral("VatVal BCD18.2"), QStringLiteral("woVAT BCD18.2"), QStringLiteral("MesName_calc S255"),
        QStringLiteral("MesName_Code S255"), QStringLiteral("Country_calc S255"), QStringLiteral("Country_code S255")};
    if (excise)
        defs << QStringLiteral("Akz S100");
    for (const QString& def : std::as_const(defs)) {
        const auto field = FieldDef::fromNotation(def);
        lines.addInternalCalcField(*field, nullptr);
        // RecalcVatLine writes these fields with setValue, so they must not be read-only; it
        // leaves Akz alone.
        lines.setFieldReadOnly(field->name, false);
    }
}

void RecalcVatLine(ClientDataSet& ds, const QVariant& headerVat)
{
    const DocMoney rate = DocMoney::fromVariant(headerVat).value_or(DocMoney());
    // An empty header rate stays empty in VAT, but counts as 0 in the calculation and prints as
    // "0%".
    ds.setValue(u"VAT", headerVat);
    ds.setValue(u"VatStr", rateText(rate) + QStringLiteral("%"));
    const QString mes = ds.asString(u"MesName");
    ds.setValue(u"MesName_calc", NamePart(mes).trimmed());
    ds.setValue(u"MesName_Code", mes.contains(u'(') ? DetailPart(mes).remove(u')').trimmed() : QString());
    const QString country = ds.asString(u"Country");
    ds.setValue(u"Country_calc", beforeFirstParen(country));
    ds.setValue(u"Country_code", insideFirstParens(country));
    // The number is the record's position at this moment, so a line whose position changes needs
    // another recalculation.
    ds.setValue(u"Numb", ds.recNo());

    // Price, quantity and their earlier copies stay optional, which keeps an empty value distinct
    // from 0; an empty sum counts as 0.
    DocLineMoney m;
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::WithoutVat);
    ds.setValue(u"SummWare", DocMoneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VatVal", DocMoneyValue(m.vatVal, 2));
    ds.setValue(u"woVAT", DocMoneyValue(m.woVat, 2));
    ds.setValue(u"Price", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    // Price0 and Amount0 hand the next recalculation the price and quantity this one ended with,
    // so they are written last.
    ds.setValue(u"Price0", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

QVariant PackedCode(const QVariant& value)
{
    const QString text = valueAsString(value).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    // Blank text becomes Null and text that is not a whole number passes through unchanged, while
    // "0077" becomes the number 77.
    if (!ok)
        return text.isEmpty() ? nullValue() : value;
    return decimalValue(Decimal(number, 0));
}

} // namespace qrt::client
