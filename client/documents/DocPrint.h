#pragma once

// Printing a document from its template workbook: the document's composed
// markers (titles, requisites lines, totals, the amount in words), then its
// header fields, then its goods table growing from the anchor row.

#include "DocMoney.h"
#include "ExcelTemplate.h"
#include "XlsxWorkbook.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::client {

struct DocMarker {
    QString tag;
    QVariant value;
    bool fit = false; // the row grows to the wrapped text's height
};

// What fills a document's template.
struct DocPrintJob {
    QString templateFile; // in docs_templ: "UPD.xlsx"
    QList<DocMarker> markers; // replaced first, in their order
    const TemplateData* header = nullptr;
    const TemplateData* lines = nullptr; // nullptr: no goods table
    QString anchor = QStringLiteral("^Numb");
    bool margin = false; // the long-text margin of the table rows
    bool pageCount = false; // "^PageCount": the pages the filled sheet prints on
    bool breakWords = false; // "^PageCount": its page breaks in words, "-----------" without any
};

// The filled book; a template that cannot be read raises its message.
XlsxWorkbook FillDocTemplate(const DocPrintJob& job);

// A header field for the composed markers (any letter case): its value
// (Null when the header lacks it) and its text.
QVariant DocFieldValue(const TemplateData& header, const QString& name);
QString DocFieldText(const TemplateData& header, const QString& name);

// The totals a document prints, from the stored sums of its lines.
struct DocTotals {
    DocMoney summ; // of SummWare
    DocMoney vatVal; // of the lines' VAT sums
    int lines = 0;
};

// The seller's name with its legal form written out: every "ООО" (any
// case) as "Общество с ограниченной ответственностью", with withZao every
// "ЗАО" as "Закрытое акционерное общество", followed by " (" + the name +
// ")"; a name with neither as it is.
QString OrgNameWithLegalForm(const QString& orgName, bool withZao);

// The composed markers of the transfer document, the VAT invoice and the
// invoice for payment, from the header's current record.
QList<DocMarker> UpdMarkers(const TemplateData& header, const DocTotals& totals);
QList<DocMarker> AfMarkers(const TemplateData& header, const DocTotals& totals);
QList<DocMarker> DAccMarkers(const TemplateData& header, const DocTotals& totals);

} // namespace qrt::client
