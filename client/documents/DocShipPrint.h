#pragma once

// The printed markers of the shipping documents: the waybill and the
// delivery note with their parties' requisites lines, totals, amount in
// words and gross mass in words, and the warehouse request with its print
// date, recipient, shipment day, manager and forwarder.

#include "DocPrint.h"

#include <QDateTime>

namespace qrt::client {

// A party on one line: the name, then only the parts that are filled:
// ", " address, ", р/с " account, " в " bank, ", БИК " BIK (nine digits),
// ", корр/с " correspondent account.
QString DocRequisitesLine(const QString& name, const QString& address, const QString& acc, const QString& bank,
    const QString& bik, const QString& corAcc);
// The same from the header's fields: the consignor's (OrgName, Address ...;
// prefix empty), the consignee's ("RC_") or the payer's ("Payer_").
QString DocPartyLine(const TemplateData& header, const QString& prefix);

// A gross mass in tonnes as the whole tonnes in words and the kilograms in
// three digits, rounded to whole kilograms first: 1.005 gives "Один 005".
QString DocBruttoWords(DocMoney tonnes);

// The totals of a shipping document's lines.
struct DocShipTotals {
    DocMoney summ; // SummWare
    DocMoney amount;
    DocMoney brutto;
    DocMoney places; // PalaceCount
    int lines = 0;
};

QList<DocMarker> WBillMarkers(const TemplateData& header, const DocShipTotals& totals);
QList<DocMarker> InvMarkers(const TemplateData& header, const DocShipTotals& totals);
// The request names the day it is printed and the manager who prints it.
QList<DocMarker> WHOrdMarkers(const TemplateData& header, int lines, const QDateTime& printed, const QString& manager);

} // namespace qrt::client
