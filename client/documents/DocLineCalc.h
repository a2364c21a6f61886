#pragma once

// The money of a document's goods line: the sum with VAT, the VAT in it and
// the sum without, and the unit price, worked out again whenever the user
// changes the price, the quantity or the header's rate.

#include "DocMoney.h"

#include <optional>

namespace qrt::client {

// Whether the line's price includes VAT (the invoice for payment) or not
// (the transfer document, the VAT invoice, the delivery note); GrossedUp (the
// waybill): a typed price is without VAT and the line then shows the price
// with it, so a typed quantity keeps that price.
enum class DocPriceKind { WithoutVat, WithVat, GrossedUp };

struct DocLineMoney {
    std::optional<DocMoney> price;
    std::optional<DocMoney> price0; // the price of the last recalculation
    std::optional<DocMoney> amount;
    std::optional<DocMoney> amount0; // the quantity of the last recalculation
    DocMoney summ; // with VAT
    DocMoney vatVal;
    DocMoney woVat;
};

// A typed price gives the sum from the price and the quantity; a typed
// quantity alone scales the sum, or, over a quantity of 0, gives it from the
// price.
// Then the VAT at the rate (percent) is taken out of the sum and the price
// follows from the sum (without VAT for WithoutVat) unless the quantity is 0.
void RecalcDocLine(DocLineMoney& line, DocMoney rate, DocPriceKind kind);

// The grid's footer from the total sum of the lines: the VAT in it at the
// rate and the total without VAT.
struct DocFooter {
    DocMoney summ;
    DocMoney vat;
    DocMoney woVat;
};
DocFooter DocFooterOf(DocMoney total, DocMoney rate);

// The sum a line stores: two places, half to even.
DocMoney StoredSumm(DocMoney summ);

} // namespace qrt::client
