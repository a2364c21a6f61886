#pragma once

// The goods lines of the documents that state VAT line by line (the
// transfer document, the VAT invoice): their worked-out fields, their
// recalculation from the price, the quantity and the header's rate, and the
// tax codes of their packed headers.

#include "ClientDataSet.h"

namespace qrt::client {

// Numb, Price, Price0, Amount0, VAT, VatStr, VatVal, woVAT, the measure and
// country split into name and code, and with excise Akz: kept in the client.
void AddVatLineFields(ClientDataSet& lines, bool excise);

// Works the line out again at the header's rate: the split names, the line
// number, the sum from a typed price or quantity, the VAT in it, the sum
// without VAT and the price without VAT.
void RecalcVatLine(ClientDataSet& lines, const QVariant& headerVat);

// A tax code as a packed record carries it: an exact number (the server
// writes back its leading zeros), Null when empty.
QVariant PackedCode(const QVariant& value);

} // namespace qrt::client
