/*
 * Derives a goods line's sum, VAT and unit price from whichever value was typed last.
 * RecalcDocLine detects the typed value by comparing it with the copy left by the previous call,
 * so the same line object must be passed each time. The footer takes VAT out of its total by the
 * same formula as the lines.
 */
#include "DocLineCalc.h"

namespace qrt::client {

namespace {

const DocMoney kHundred = DocMoney::fromInt(100);

DocMoney vatIn(DocMoney summ, DocMoney rate)
{
    // At 20 percent a sum of 120 holds 120 * 20 / 120 = 20. A rate of -100 would make the divisor
    // zero and gives no VAT instead of an error.
    const DocMoney divisor = rate + kHundred;
    return divisor.isZero() ? DocMoney() : summ * rate / divisor;
}

// The sum of the line's price and quantity.
DocMoney summOfPrice(const DocLineMoney& line, DocMoney rate, DocPriceKind kind)
{
    const DocMoney base = line.price.value_or(DocMoney()) * line.amount.value_or(DocMoney());
    if (kind == DocPriceKind::WithVat)
        return base;
    // Times (100 + rate) / 100: a rate of 100 doubles the price.
    return base * (DocMoney::fromInt(1) + rate / kHundred);
}

bool changed(const std::optional<DocMoney>& now, const std::optional<DocMoney>& before)
{
    // A value without a previous copy doesn't count as typed, so the first call on a loaded line
    // keeps its sum.
    return now && before && *now != *before;
}

} // namespace

void RecalcDocLine(DocLineMoney& line, DocMoney rate, DocPriceKind kind)
{
    if (changed(line.price, line.price0)) {
        // The price typed with the quantity: the sum of both, scaled once.
        line.summ = summOfPrice(line, rate, kind);
    } else if (changed(line.amount, line.amount0)) {
        if (kind == DocPriceKind::GrossedUp)
            line.summ = line.price.value_or(DocMoney()) * *line.amount;
        else if (line.amount0->isZero())
            line.summ = summOfPrice(line, rate, kind);
        else if (kind == DocPriceKind::WithVat)
            line.summ = line.summ / *line.amount0 * *line.amount;
        else
            line.summ = line.summ * *line.amount / *line.amount0;
    }
    line.vatVal = vatIn(line.summ, rate);
    // Subtracted, not computed from the rate, so that both parts add up to the sum exactly.
    line.woVat = line.summ - line.vatVal;
    const DocMoney amount = line.amount.value_or(DocMoney());
    if (!amount.isZero())
        line.price = (kind == DocPriceKind::WithoutVat ? line.woVat : line.summ) / amount;
    // The derived price must be remembered too. Otherwise a GrossedUp price typed as 100 and
    // turned into 120 would look typed on the next call and get VAT again.
    line.price0 = line.price;
    line.amount0 = line.amount;
}

DocFooter DocFooterOf(DocMoney total, DocMoney rate)
{
    const DocMoney vat = vatIn(total, rate);
    return {total, vat, total - vat};
}

DocMoney StoredSumm(DocMoney summ)
{
    return summ.rounded(2);
}

} // namespace qrt::client
