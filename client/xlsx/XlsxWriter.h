#pragma once

// A new workbook of one sheet built in memory and written as .xlsx. Cells
// keep a style that later steps may change (bold header block, borders of
// the data block) until the book is saved. Rows and columns from 1.

#include "XlsxWorkbook.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <map>

namespace qrt::client {

struct XlsxCellStyle {
    enum HAlign { HGeneral, HLeft, HCenter, HRight };
    enum VAlign { VBottom, VTop, VCenter };
    bool bold = false;
    double fontSize = 11;
    bool border = false; // thin on every side
    HAlign hAlign = HGeneral;
    VAlign vAlign = VBottom;
    int rotation = 0; // degrees, 90: text upward
    QString numFormat; // invariant notation ("0.00", "#,##0.00")
    QColor fill; // solid background; invalid: none
    friend bool operator==(const XlsxCellStyle&, const XlsxCellStyle&) = default;
};

// A number format written in the Russian notation ("0,00", "# ##0,00") in
// the invariant one the file keeps ("0.00", "#,##0.00").
QString XlsxInvariantFormat(const QString& russian);

class XlsxNewBook {
public:
    explicit XlsxNewBook(const QString& sheetName = QStringLiteral("Лист1"));

    // Texts are always written as text, never as formulas.
    void setText(int row, int col, const QString& text);
    void setNumber(int row, int col, double value);
    void setDate(int row, int col, const QDateTime& value);
    // Numbers, decimals, dates and texts; Empty and Null leave the cell blank.
    void setValue(int row, int col, const QVariant& value);
    QVariant value(int row, int col) const;

    // The style of a cell (created blank when missing).
    XlsxCellStyle& style(int row, int col);
    // Applies fn to the style of every cell of the range.
    template <class Fn> void styleRange(const XlsxRange& r, Fn fn)
    {
        for (int row = r.row1; row <= r.row2; ++row)
            for (int col = r.col1; col <= r.col2; ++col)
                fn(style(row, col));
    }

    void merge(const XlsxRange& range);
    const QList<XlsxRange>& merges() const { return m_merges; }

    void setColumnWidth(int col, double chars);
    // Fits each used column to its widest cell (merged cells left out), in
    // characters of the standard font, at most maxWidth.
    void autoFitColumns(double maxWidth = 100);
    double columnWidth(int col) const;

    // Height of a row in points; rows without one keep the default.
    void setRowHeight(int row, double points);
    double rowHeight(int row) const;

    void setLandscape(bool on) { m_landscape = on; }

    // Throws XlsxError.
    void save(const QString& path) const;

private:
    struct CellData {
        QVariant value;
        XlsxCellStyle style;
    };
    QString m_sheetName;
    std::map<std::pair<int, int>, CellData> m_cells;
    QList<XlsxRange> m_merges;
    std::map<int, double> m_widths;
    std::map<int, double> m_heights;
    bool m_landscape = false;
};

} // namespace qrt::client
