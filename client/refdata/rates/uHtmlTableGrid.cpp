/*
 * Shows text tables in a grid whose title row, when fixed, is the widget's horizontal header
 * instead of a body row. Callers address cells by column and row with the titles at row 0, and
 * bodyRow maps that to the widget, a negative result meaning the header.
 */
#include "uHtmlTableGrid.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace qrt::client {

TStringGrid::TStringGrid(QWidget* parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFixedRow(false);
}

void TStringGrid::setFixedRow(bool fixed)
{
    // The count is read under the old flag and applied under the new one: a total of 5 is 5 body
    // rows without a fixed row and 4 with one.
    const int rows = RowCount();
    m_fixedRow = fixed;
    horizontalHeader()->setVisible(fixed);
    setRowCountWithFixed(rows);
}

void TStringGrid::setRowCountWithFixed(int rows)
{
    setRowCount(std::max(0, rows - (m_fixedRow ? 1 : 0)));
}

QString TStringGrid::Cells(int column, int row) const
{
    const QTableWidgetItem* item = bodyRow(row) < 0 ? horizontalHeaderItem(column) : this->item(bodyRow(row), column);
    return item ? item->text() : QString();
}

void TStringGrid::setCells(int column, int row, const QString& text)
{
    if (bodyRow(row) < 0) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    if (QTableWidgetItem* item = this->item(bodyRow(row), column))
        item->setText(text);
    else
        setItem(bodyRow(row), column, new QTableWidgetItem(text));
}

// Widens a column only when the text doesn't fit. Text 80 pixels wide gives a column of 90, or of
// 60 when maxWidth is 60; a negative maxWidth sets no limit.
void SetGridCellFit(TStringGrid* grid, int column, int row, const QString& value, int maxWidth)
{
    grid->setCells(column, row, value);
    const QFont font = grid->bodyRow(row) < 0 ? grid->horizontalHeader()->font() : grid->font();
    const int width = QFontMetrics(font).horizontalAdvance(value);
    if (grid->columnWidth(column) < width)
        grid->setColumnWidth(column, maxWidth < 0 || maxWidth >= width ? width + 10 : maxWidth);
}

namespace {

bool showTable(const std::optional<THtmlTable>& table, TStringGrid* grid)
{
    grid->clear();
    if (!table) {
        grid->setFixedRow(false);
        grid->setColumnCount(1);
        grid->setRowCountWithFixed(1);
        grid->setCells(0, 0, QStringLiteral("Разбор невозможен"));
        grid->setColumnWidth(0, 120);
        return false;
    }
    const int columns = table->isEmpty() ? 0 : int(table->first().size());
    grid->setFixedRow(true);
    grid->setColumnCount(columns);
    grid->setRowCountWithFixed(int(table->size()) + 1);
    // Rows hidden by an earlier table stay hidden through clear, so they are shown again first.
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHidden(r, false);
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, 64);
    for (int r = 0; r < table->size(); ++r)
        for (int c = 0; c < columns; ++c)
            SetGridCellFit(grid, c, r, table->at(r).at(c));
    // The grid has one row more than the table; that last row is empty and is hidden.
    grid->setRowHidden(grid->bodyRow(grid->RowCount() - 1), true);
    return true;
}

} // namespace

bool ShowHtmlTable(const THyperParse& parse, int n, TStringGrid* grid)
{
    // Table numbers start at 1; a smaller one returns false and leaves the grid's contents alone.
    if (n < 1)
        return false;
    return showTable(ExtractHtmlTable(n, parse), grid);
}

bool ShowHtmlTable(const QStringList& lines, int n, TStringGrid* grid)
{
    if (n < 1)
        return false;
    return showTable(ExtractHtmlTable(n, lines), grid);
}

} // namespace qrt::client
