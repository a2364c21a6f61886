#pragma once

// Filling template workbooks: cells whose whole text is "^" and a field name
// take the field's value; a row with a marker such as "^Numb" is the pattern
// of a table that grows by one row per record.

#include "DataPacket.h"
#include "XlsxWorkbook.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace qrt::client {

class ClientDataSet;

struct TemplateField {
    TemplateField() = default;
    TemplateField(QString fieldName, FieldType fieldType, int fieldScale = 0, QString format = {})
        : name(std::move(fieldName))
        , type(fieldType)
        , scale(fieldScale)
        , displayFormat(std::move(format))
    {
    }
    QString name;
    FieldType type = FieldType::String;
    int scale = 0;
    QString displayFormat;
};

// The records a template is filled from.
class TemplateData {
public:
    virtual ~TemplateData() = default;
    virtual int fieldCount() const = 0;
    virtual TemplateField field(int index) const = 0;
    virtual int recordCount() const = 0;
    // The record the header markers take; -1 when there is none.
    virtual int currentRow() const = 0;
    // Row -1 stands for an empty record: Null values, empty texts.
    virtual QVariant value(int row, int field) const = 0;
    virtual QString displayText(int row, int field) const = 0;
};

// A client data set as template data (its current view and cursor).
class DataSetTemplateData : public TemplateData {
public:
    explicit DataSetTemplateData(const ClientDataSet& ds)
        : m_ds(ds)
    {
    }
    int fieldCount() const override;
    TemplateField field(int index) const override;
    int recordCount() const override;
    int currentRow() const override;
    QVariant value(int row, int field) const override;
    QString displayText(int row, int field) const override;

private:
    const ClientDataSet& m_ds;
};

// Records given as lists of values in the fields' order (lines an editor
// works out itself, fixtures); a value's text is shown unless display says
// otherwise.
class ValueRowsData : public TemplateData {
public:
    QList<TemplateField> fields;
    QList<QVariantList> rows;
    int current = 0;
    std::function<QString(const QVariant& value, const TemplateField& field)> display;

    int fieldCount() const override { return int(fields.size()); }
    TemplateField field(int index) const override { return fields.at(index); }
    int recordCount() const override { return int(rows.size()); }
    int currentRow() const override { return rows.isEmpty() ? -1 : current; }
    QVariant value(int row, int field) const override { return row < 0 ? nullValue() : rows.at(row).at(field); }
    QString displayText(int row, int field) const override
    {
        const QVariant v = value(row, field);
        return display ? display(v, fields.at(field)) : v.toString();
    }
};

// Measures texts to fit row heights, with the screen's pixels per inch.
// Fonts, their metrics and the heights of texts measured are kept.
class ExcelCanvas {
public:
    ExcelCanvas(); // the screen's resolution
    explicit ExcelCanvas(int pixelsPerInch)
        : m_ppi(pixelsPerInch)
    {
    }
    ~ExcelCanvas();
    ExcelCanvas(const ExcelCanvas&) = delete;
    ExcelCanvas& operator=(const ExcelCanvas&) = delete;

    int pixelsPerInch() const { return m_ppi; }
    // Height in pixels of the text wrapped into the width, drawn in the font.
    int textHeight(const QFont& font, int width, const QString& text) const;
    // Whether the text stands on one line of the width, without wrapping.
    bool fitsOneLine(const QFont& font, int width, const QString& text) const;
    // The wrapped height of the text, as textHeight gives it, or 0 when it
    // stands on one line of the width: the text shaped once for both.
    int wrappedTextHeight(const QFont& font, int width, const QString& text) const;
    // The height of one line of the font (the wrapped height of "W"), kept per font and width.
    int letterHeight(const QFont& font, int width) const;
    // The points a row of 12.75-point lines needs for the text wrapped into
    // the width in the cell's font; 0 when it stands on one line.
    double wrappedRowHeight(const XlsxFont& font, int width, const QString& text) const;

private:
    struct Metrics;
    // A cell's font at one width: its metrics, the height of one line and
    // the row heights of the texts measured in it.
    struct Column;
    const Metrics& metricsOf(const QFont& font) const;
    QFont canvasFont(const QFont& font) const;
    Column& columnOf(const XlsxFont& font, int width) const;
    int wrappedHeight(const Metrics& metrics, int width, const QString& text) const;

    int m_ppi = 96;
    mutable QHash<QString, int> m_letterHeights;
    mutable QHash<QFont, Metrics*> m_metrics;
    mutable std::vector<Column*> m_columns; // few: searched in turn
    mutable Column* m_lastColumn = nullptr;
};

// Tells the user when no program can open workbooks, then aborts silently.
void RequireExcel();

// A requisite code with its leading zeros, by the field's name: an INN
// ("INN", "Bayer_INN", "INN2") to 10 digits, or 12 when longer, a KPP or BIK
// to 9; any other field or a text that is not all digits as it is.
QString PadRequisiteCode(const QString& fieldName, const QString& text);

// The value a cell receives for the field of the record: decimals with
// places as decimals; decimals without places as text (INN, KPP and BIK
// with their leading zeros, PadRequisiteCode); "VAT" 0 and "VATVAL" 0 as "без НДС", "VAT" above 0
// with a display format as two blanks and the shown text; texts as text;
// date-times, an empty text when Null; other fields their value.
QVariant FieldToExcelValue(const TemplateData& data, int row, int field);

// Writes the value into the first cell of the range (nullopt: the sheet)
// whose whole text is the marker; Booleans as "Да"/"Нет". With a canvas,
// raises the row so that the wrapped text fits (rows never shrink).
// True when the marker was found.
bool ReplaceExcelTag(XlsxWorkbook& book, const std::optional<XlsxRange>& range, const QString& tag,
    const QVariant& value, bool widen, const ExcelCanvas* canvas);

// Fills "^Field", then "^Field2", "^Field3" ... up to the first missing
// number, for every field of the record.
void FillExcelFieldTags(const TemplateData& data, int row, XlsxWorkbook& book, const std::optional<XlsxRange>& range,
    const ExcelCanvas* canvas, bool widen);
// The same for the data's current record.
void FillExcelFieldTags(const TemplateData& data, XlsxWorkbook& book, const std::optional<XlsxRange>& range,
    const ExcelCanvas* canvas = nullptr, bool widen = false);

// One copy of the marker's row per record, the last in the pattern row
// itself; an empty data set blanks the pattern row's markers.
void FillExcelTableRows(const TemplateData& data, XlsxWorkbook& book, const std::optional<XlsxRange>& range,
    const QString& tag, bool widen);

// Saves a filled template as a new book and prints it or opens it for the
// user. Returns the file written.
QString FinishTemplateWorkbook(const XlsxWorkbook& book, const QString& baseName, bool print);

} // namespace qrt::client
