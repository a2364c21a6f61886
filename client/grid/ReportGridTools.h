#pragma once

// What the report windows do with their string grids: column widths kept in
// the settings store, the sum of the selected cells, the export to a new
// workbook opened for the user, and printing with a preview.

#include "QrtValue.h"

#include <QString>
#include <QVariant>

class QPagedPaintDevice;
class QWidget;

namespace qrt::client {

class TReportGrid;

// "Column_" + index for every column (0 the first), under the key
// ("\SOFTWARE\QJ\Vxlr_QRT\..." or a path under that root). Loading sets
// only the widths stored; a missing key changes nothing.
void SaveGridColumnWidths(const TReportGrid& grid, const QString& key);
void LoadGridColumnWidths(TReportGrid& grid, const QString& key);

// The sum of the numbers the selected cells show (merged cells by their
// base cell's text): "," read as ".", blanks dropped; other texts skipped.
Decimal SumSelectedCells(const TReportGrid& grid);
// The text of a sum as the windows' "Сумма:" field shows it ("0.##").
QString SelectedSumText(const TReportGrid& grid);

// The value a workbook cell receives for a grid value: CR as blank and
// trimmed, empty as empty text; Booleans "Да"/"Нет"; numbers rounded as
// the format shows them; a text that reads as a number (either separator,
// blanks dropped) that number; any other text itself.
QVariant GridCellToExcelValue(const QVariant& value, const QString& numberFormat);
// True (right) for numbers, false (left) for the rest.
bool ExcelAlignRight(const QVariant& value);

// The grid in a new workbook: the title (if any, not blank) in (2, 1) in
// bold 14 and the grid from row 3 (row 1 without a title); horizontal
// merges kept, vertical ones not (their lower cells empty); each cell
// bordered and centred vertically; numbers as "#,##0.00"; rows of tag 1 in
// column 1 and the fixed rows grey and bold; row heights other than the
// default, 24 and 0 kept; columns fitted, at most 100 wide. Returns the
// file; failures raise "Произошла ошибка при выгрузке данных в Excel" with
// the reason on the next line.
QString ExportGridToExcel(const TReportGrid& grid, const QString& title, const QString& numberFormat);

// Printing of the whole grid, every row included: landscape, the print
// time "dd-mm-yyyy hh:nn" at the top left, the title at the top centre in
// bold 12, the grid fitted to the page width. Paints on the device.
void RenderReportGrid(const TReportGrid& grid, const QString& title, QPagedPaintDevice& device);
// "Просмотр": the print preview; "Печать": the printer dialog, then the print.
void PreviewReportGrid(const TReportGrid& grid, const QString& title, QWidget* owner);
void PrintReportGrid(const TReportGrid& grid, const QString& title, QWidget* owner);

} // namespace qrt::client
