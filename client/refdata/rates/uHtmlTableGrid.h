#pragma once

// A grid of texts addressed as (column, row) with an optional fixed first
// row shown as the column titles, and the display of an HTML table of a
// page in such a grid.

#include "uHyperParse.h"

#include <QTableWidget>

namespace qrt::client {

class TStringGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    // With a fixed row, row 0 is the title row and the body starts at row 1.
    void setFixedRow(bool fixed);
    bool hasFixedRow() const { return m_fixedRow; }
    // Rows counted with the fixed row.
    int RowCount() const { return rowCount() + (m_fixedRow ? 1 : 0); }
    void setRowCountWithFixed(int rows);
    int ColCount() const { return columnCount(); }

    QString Cells(int column, int row) const;
    void setCells(int column, int row, const QString& text);
    // The body row of a grid row; -1 for the fixed row.
    int bodyRow(int row) const { return row - (m_fixedRow ? 1 : 0); }

private:
    bool m_fixedRow = false;
};

// Writes the text into the cell and widens the column to the text width +
// 10 pixels, no wider than maxWidth when that is not negative.
void SetGridCellFit(TStringGrid* grid, int column, int row, const QString& value, int maxWidth = -1);

// Shows table n of the page: its first row fixed, every cell's text and an
// empty last row of height 0. A table that cannot be extracted leaves one
// cell "Разбор невозможен" and gives false, as n below 1 does.
bool ShowHtmlTable(const QStringList& lines, int n, TStringGrid* grid);
bool ShowHtmlTable(const THyperParse& parse, int n, TStringGrid* grid);

} // namespace qrt::client
