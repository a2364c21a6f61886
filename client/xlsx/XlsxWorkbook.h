#pragma once

// An .xlsx workbook read from a file, edited in memory and saved back: one
// worksheet's cells with their styles, merged areas, row heights and column
// widths. Every other part of the package is copied unchanged.
// Rows and columns are numbered from 1.

#include "UserError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace qrt::client {

// A failure to read or write a workbook, with the text the user sees.
class XlsxError : public UserError {
public:
    using UserError::UserError;
};

struct XlsxRange {
    int row1 = 1;
    int col1 = 1;
    int row2 = 1;
    int col2 = 1;

    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
    // "A1:C3" (or "B2" for one cell).
    QString ref() const;
    static std::optional<XlsxRange> fromRef(QStringView ref);
    friend bool operator==(const XlsxRange&, const XlsxRange&) = default;
};

struct XlsxCellPos {
    int row = 0;
    int col = 0;
    friend bool operator==(const XlsxCellPos&, const XlsxCellPos&) = default;
};

struct XlsxFont {
    QString name;
    double size = 11;
    bool bold = false;
};

// "A" -> 1, "AB" -> 28; 0 when malformed.
int XlsxColumnNumber(QStringView letters);
QString XlsxColumnLetters(int col);
// Days since 30.12.1899 with the time as a fraction, as spreadsheets keep dates.
double XlsxDateSerial(const QDateTime& dt);
QDateTime XlsxDateFromSerial(double serial);
// The number format that shows a date as the grid does: "dd.mm.yyyy", with
// "hh:mm:ss" after it when the time is not midnight.
QString XlsxDateFormat(const QDateTime& dt);
// A text as shared strings keep it: CR and the "_xHHHH_" look-alikes escaped,
// so XML readers keep them; XlsxUnescapeText reverses it.
QString XlsxEscapeText(const QString& text);
QString XlsxUnescapeText(const QString& text);

// Writes the parts, in order, as a zip package at the path. Throws XlsxError.
void XlsxWritePackage(const QString& path, const QList<QPair<QString, QByteArray>>& parts);

class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(XlsxWorkbook&&) noexcept;
    XlsxWorkbook& operator=(XlsxWorkbook&&) noexcept;

    // Reads the file; the sheet by name, else the first one. Throws XlsxError.
    static XlsxWorkbook open(const QString& path, const QString& sheetName = {});
    // Writes the workbook to the path (may be the file it was read from). Throws XlsxError.
    void save(const QString& path) const;

    QStringList sheetNames() const;
    QString sheetName() const;

    // --- reading ---------------------------------------------------------------
    bool hasCell(int row, int col) const;
    // double, QString, bool or, for a number in a date format, QDateTime;
    // Empty for a blank cell. A formula gives its cached value.
    QVariant value(int row, int col) const;
    // The content as text: numbers without grouping, dates dd.MM.yyyy, "" for blank.
    QString text(int row, int col) const;
    bool isFormula(int row, int col) const;
    // The formula's text without "=", "" for other cells.
    QString formula(int row, int col) const;
    int styleId(int row, int col) const;
    XlsxFont font(int row, int col) const;
    QString numberFormat(int row, int col) const;
    bool isDateStyle(int styleId) const;
    // Rows and columns that hold cells; an empty sheet gives A1.
    XlsxRange usedRange() const;
    int lastRow() const;

    // The first cell (row by row) inside the range whose whole text equals
    // the text without regard to letter case.
    std::optional<XlsxCellPos> find(const QString& text, const std::optional<XlsxRange>& within = {}) const;
    // The text cells (row by row) inside the range whose text starts with
    // the character, with their texts.
    QList<std::pair<XlsxCellPos, QString>> textsStartingWith(
        QChar first, const std::optional<XlsxRange>& within = {}) const;

    QList<XlsxRange> merges() const;
    std::optional<XlsxRange> mergeAreaAt(int row, int col) const;
    void addMerge(const XlsxRange& range);

    // Heights in points; widths in characters of the standard font and in points.
    double rowHeight(int row) const;
    bool hasCustomHeight(int row) const;
    double columnWidth(int col) const;
    double columnWidthPoints(int col) const;

    // --- editing (every setter keeps the cell's style) --------------------------
    void setNumber(int row, int col, double value);
    // Always a text cell, never a formula, whatever the text starts with.
    void setText(int row, int col, const QString& value);
    // A date in a date format: cells in the general format get a copy of their
    // style with the short date format.
    void setDate(int row, int col, const QDateTime& value);
    void setBlank(int row, int col);
    // By the value's type: numbers and decimals, dates, Booleans as
    // "Да"/"Нет", the rest as text; Empty and Null blank the cell.
    void setValue(int row, int col, const QVariant& value);
    void setRowHeight(int row, double points);

    // Inserts a copy of row src (content, styles, height, the merges that lie
    // within it) at row at; rows from at on move one down with their merges,
    // heights and the references of formulas, conditional formats,
    // validations, manual row breaks, print area and print titles.
    void insertRowCopy(int src, int at);
    // The same for `count` copies of row src at rows at .. at + count - 1,
    // moving the rows below once.
    void insertRowCopies(int src, int at, int count);

    // The pages the sheet prints on, as its page setup lays them out: paper,
    // orientation, margins and fixed scale, row heights, manual row breaks
    // and print titles repeated on every further page.
    int printedPageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qrt::client
