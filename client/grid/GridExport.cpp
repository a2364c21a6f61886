/*
 * Writes the rows of a grid or data set into a new Excel workbook, and turns a grid selection into
 * tab-separated text or a sum. Both exports read through ExportSource: guarded calls beginExport,
 * the export fills a book in memory from the source's columns and values, the book is saved and
 * opened, and endExport puts the source back. A column number given to an export source is a
 * position among its visible columns, while the selection classes count the model's own columns,
 * hidden ones included. The selection functions ask SelectionSource for the kind of selection
 * first.
 */
#include "GridExport.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "ExcelTemplate.h"
#include "PrgForm.h"
#include "SharedHelpers.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <set>

namespace qrt::client {

namespace {

const QString kExportError = QStringLiteral("Произошла ошибка при выгрузке данных в Excel");

bool isFloatType(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Bcd;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc || t == FieldType::LargeInt;
}

// A number rounded as a format with `places` decimals shows it.
double roundTo(const QVariant& v, int places)
{
    // A Decimal is rounded as a decimal and becomes a double last, so binary fractions do not
    // influence the rounding.
    if (valueKind(v) == ValueKind::Decimal)
        return v.value<Decimal>().rescaled(places).toDouble();
    return Decimal::fromDouble(v.toDouble(), places).toDouble();
}

// Decimals a display format shows ("0.##" 2, "### ##0.00" 2, "0" 0).
int formatPlaces(const QString& format)
{
    // What follows the first semicolon is ignored: "0.00;-0.0" gives 2.
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = section.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int n = 0;
    // Other characters, such as spaces or a percent sign, are passed over. The exponent ends the
    // count, so "0.00E+00" gives 2 and not 4.
    for (qsizetype i = point + 1; i < section.size(); ++i) {
        const QChar ch = section[i];
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#'))
            ++n;
        else if (ch == QLatin1Char('E') || ch == QLatin1Char('e'))
            break;
    }
    return n;
}

QString errorMessage(const std::exception& e)
{
    // These two types carry their message as a QString; for other exceptions what() is read as
    // UTF-8.
    if (const auto* u = dynamic_cast<const UserError*>(&e))
        return u->text();
    if (const auto* d = dynamic_cast<const DataSetError*>(&e))
        return d->text();
    return QString::fromUtf8(e.what());
}

// Runs the export; every failure but the silent abort becomes the export
// error with its reason.
template <class Fn> QString guarded(ExportSource& source, Fn fn)
{
    // Tells the handlers whether beginExport got through, as endExport must not undo a start that
    // did not happen.
    bool begun = false;
    try {
        source.beginExport();
        begun = true;
        QString path = fn();
        source.endExport();
        return path;
    } catch (const SilentAbort&) {
        // A silent abort still has to put the source back, but goes on to the caller unchanged and
        // without a message.
        if (begun)
            source.endExport();
        throw;
    } catch (const std::exception& e) {
        HideProgress();
        if (begun) {
            // A second failure while putting the source back is dropped, so the user is told the
            // reason of the first one.
            try {
                source.endExport();
            } catch (...) {
            }
        }
        throw UserError(kExportError + QLatin1Char('\n') + errorMessage(e));
    }
}

QString saveAndOpen(const XlsxNewBook& book, const QString& title)
{
    // The title names the workbook; a blank title falls back to a general word.
    const QString path = NewWorkbookPath(title.trimmed().isEmpty() ? QStringLiteral("Экспорт") : title.trimmed());
    book.save(path);
    OpenWorkbookForUser(path);
    return path;
}

void writeTitle(XlsxNewBook& book, const QString& title)
{
    // The title takes row 1. Both exports start their header at row 3 when there is a title, so
    // row 2 stays empty, and at row 1 when there is none.
    if (title.trimmed().isEmpty())
        return;
    book.setText(1, 1, title);
    book.style(1, 1).bold = true;
    book.style(1, 1).fontSize = 14;
}

} // namespace

// --- export --------------------------------------------------------------------

QString GridEhToExcel(ExportSource& source, const QString& title, QWidget* owner)
{
    // A closed source is not an error: the caller gets an empty path and no workbook is made.
    if (!source.isOpen())
        return {};
    // Stands outside guarded, so an exception from here reaches the caller without the export
    // error's heading.
    RequireExcel();
    WaitCursor wait;
    if (!owner)
        owner = QApplication::activeWindow();
    return guarded(source, [&] {
        ShowProgress(owner, 0, 0, QStringLiteral("Экспорт в Excel"));
        XlsxNewBook book;
        const QList<ExportColumn> cols = source.columns();
        const int n = int(cols.size());
        const int headerRow = title.trimmed().isEmpty() ? 1 : 3;

        // A title is split at "|" into header levels. "Date", "Sum|In" and "Sum|Out" give 1, 2 and
        // 2 levels, so depth is 2 and the header fills two rows.
        QList<QStringList> levels;
        int depth = 1;
        for (const ExportColumn& c : cols) {
            levels << c.title.trimmed().split(QLatin1Char('|'));
            depth = std::max(depth, int(levels.last().size()));
        }
        // With a title and depth 2 this is 3 + 2 - 1 = 4, and the data begins in row 5.
        const int lastHeaderRow = headerRow + depth - 1;

        for (int j = 0; j < n; ++j) {
            ShowProgress(owner, j + 1, n, QStringLiteral("Создание таблицы"));
            const int col = j + 1;
            const QStringList& parts = levels[j];
            for (int l = 0; l < parts.size(); ++l) {
                const int row = headerRow + l;
                const QString text = parts[l];
                book.setText(row, col, text);
                XlsxCellStyle& st = book.style(row, col);
                st.border = true;
                if (cols[j].verticalTitle)
                    st.rotation = 90;
                // A band: the same text to the left, over empty cells, is merged with this one.
                if (parts.size() > 1 && j > 0 && l < parts.size() - 1) {
                    // With "Sum|In", "Sum|Out" and "Sum|Net" in columns 2 to 4, column 3 finds
                    // "Sum" in column 2 and merges 2 to 3. Column 4 passes the cell emptied in
                    // column 3, finds column 2 as well and merges 2 to 4.
                    for (int k = col - 1; k >= 1; --k) {
                        const QString left = book.value(row, k).toString();
                        if (left.isEmpty())
                            continue;
                        if (left == text) {
                            const XlsxRange band{row, k, row, col};
                            book.merge(band);
                            // The text stays in the leftmost cell alone, and the emptied cell lets
                            // the next column of the band look past it.
                            book.setText(row, col, QString());
                            book.styleRange(band, [](XlsxCellStyle& s) {
                                s.hAlign = XlsxCellStyle::HCenter;
                                s.border = true;
                            });
                        }
                        // The nearest filled cell decides. A different text there ends the search,
                        // so equal bands with another one between them stay apart.
                        break;
                    }
                }
                // The last level of a shorter title reaches down to the header's last row.
                if (l == parts.size() - 1 && row < lastHeaderRow) {
                    // "Date" beside "Sum|In" has one level of two, so its cell is merged over both
                    // header rows.
                    const XlsxRange down{row, col, lastHeaderRow, col};
                    book.merge(down);
                    book.styleRange(down, [](XlsxCellStyle& s) {
                        s.vAlign = XlsxCellStyle::VCenter;
                        s.border = true;
                    });
                }
            }
        }
        if (n > 0)
            book.styleRange({headerRow, 1, lastHeaderRow, n}, [](XlsxCellStyle& s) { s.bold = true; });

        const int rows = source.rowCount();
        const int firstData = lastHeaderRow + 1;
        std::set<int> worksumCols;
        for (int r = 0; r < rows; ++r) {
            ShowProgress(owner, r + 1, rows, QStringLiteral("Экспорт в Excel"));
            for (int j = 0; j < n; ++j) {
                const ExportColumn& c = cols[j];
                // A column without a field keeps its place and header, but its data cells stay
                // empty.
                if (c.fieldName.isEmpty())
                    continue;
                const QVariant v = source.value(r, j);
                const int row = firstData + r;
                if (c.type == FieldType::Boolean) {
                    book.setText(row, j + 1, v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
                } else if (isFloatType(c.type)) {
                    // A null leaves the cell empty instead of writing 0. The field "worksum" keeps
                    // 8 decimals, other fractional fields 2, so 12.3456 is written as 12.35.
                    if (!isNullish(v))
                        book.setNumber(
                            row, j + 1, roundTo(v, c.fieldName.toLower() == QLatin1String("worksum") ? 8 : 2));
                } else if ((isIntegerType(c.type) || c.type == FieldType::Date || c.type == FieldType::DateTime)
                    && !c.hasTextHook) {
                    // Numbers and dates stay numbers and dates for the spreadsheet.
                    book.setValue(row, j + 1, v);
                } else {
                    // What is left, including integers and dates with a text hook, is written as
                    // the text the source displays.
                    QString text = source.displayText(r, j).trimmed();
                    // The pair has to go first: "a\r\nb" becomes "a; b", whereas replacing the
                    // single characters first would give "a; ; b".
                    text.replace(QLatin1String("\r\n"), QLatin1String("; "));
                    text.replace(QLatin1Char('\n'), QLatin1String("; "));
                    text.replace(QLatin1Char('\r'), QLatin1String("; "));
                    book.setText(row, j + 1, text);
                }
            }
        }
        for (int j = 0; j < n; ++j)
            if (cols[j].fieldName.toLower() == QLatin1String("worksum"))
                worksumCols.insert(j + 1);
        if (rows > 0 && n > 0) {
            book.styleRange({firstData, 1, firstData + rows - 1, n}, [](XlsxCellStyle& s) { s.border = true; });
            // The stored values keep their 8 decimals; the format changes just how they look.
            for (int col : worksumCols)
                book.styleRange({firstData, col, firstData + rows - 1, col},
                    [](XlsxCellStyle& s) { s.numFormat = XlsxInvariantFormat(QStringLiteral("0,00")); });
        }
        // Totals are written for a footer of exactly one row, directly below the last data row.
        if (source.footerRowCount() == 1 && n > 0) {
            const int row = firstData + rows;
            book.setText(row, 1, QStringLiteral("Итого"));
            book.style(row, 1).bold = true;
            for (int j = 0; j < n; ++j) {
                if (!cols[j].footerIsSum)
                    continue;
                // The footer is available as text, so it is turned back into a number that the
                // spreadsheet can calculate with.
                book.setNumber(row, j + 1, TextToFloatAny(source.footerText(0, j)));
                XlsxCellStyle& st = book.style(row, j + 1);
                st.bold = true;
                st.numFormat = XlsxInvariantFormat(QStringLiteral("# ##0,00"));
            }
        }
        // Fitted with the totals in, so they never show as "###".
        book.autoFitColumns(100);
        // Written after the columns are fitted, so a long title does not widen the first column.
        writeTitle(book, title);
        HideProgress();
        return saveAndOpen(book, title);
    });
}

QString GridEhToExcel(DataGrid& grid, const QString& title)
{
    // The source takes the grid's visible columns as they are now; the grid's window owns the
    // progress display.
    DataGridExportSource source(grid);
    return GridEhToExcel(source, title, grid.window());
}

// The simpler export: one header row with titles as they stand, no bands, totals or progress
// display. Unlike GridEhToExcel it rounds by the field's display format.
QString ExportToExcel(ExportSource& source, const QString& title)
{
    RequireExcel();
    WaitCursor wait;
    return guarded(source, [&] {
        XlsxNewBook book;
        const QList<ExportColumn> cols = source.columns();
        const int n = int(cols.size());
        const int headerRow = title.trimmed().isEmpty() ? 1 : 3;
        for (int j = 0; j < n; ++j)
            if (!cols[j].title.trimmed().isEmpty())
                book.setText(headerRow, j + 1, cols[j].title);
        const int rows = source.rowCount();
        for (int r = 0; r < rows; ++r) {
            const int row = headerRow + 1 + r;
            for (int j = 0; j < n; ++j) {
                const ExportColumn& c = cols[j];
                // Columns are skipped, not closed up, so the ones after them keep their numbers.
                if (c.title.trimmed().isEmpty() || c.fieldName.isEmpty())
                    continue;
                const QVariant v = source.value(r, j);
                // The text hook is tested before the type, so a number or Boolean with a hook is
                // written as its shown text.
                if (c.hasTextHook)
                    book.setText(row, j + 1, source.displayText(r, j));
                else if (c.type == FieldType::Boolean)
                    book.setText(row, j + 1, v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет"));
                else if (c.type == FieldType::Float && !isNullish(v))
                    book.setNumber(
                        row, j + 1, roundTo(v, c.displayFormat.isEmpty() ? 2 : formatPlaces(c.displayFormat)));
                else
                    book.setValue(row, j + 1, v);
            }
        }
        // Without columns the range would end at column 0. With the header in row 3 and 10 rows
        // the borders reach row 13.
        if (n > 0) {
            book.styleRange({headerRow, 1, headerRow + rows, n}, [](XlsxCellStyle& s) { s.border = true; });
            book.styleRange({headerRow, 1, headerRow, n}, [](XlsxCellStyle& s) { s.bold = true; });
        }
        book.autoFitColumns(100);
        writeTitle(book, title);
        return saveAndOpen(book, title);
    });
}

// --- data set source ---------------------------------------------------------------

DataSetExportSource::DataSetExportSource(ClientDataSet& ds)
    : m_ds(ds)
{
    // Keeps the numbers of the visible fields. If field 1 of 0 to 3 is hidden, the list is 0, 2, 3
    // and export column 1 means field 2.
    for (int i = 0; i < ds.fieldCount(); ++i)
        if (ds.field(i).visible)
            m_fields << i;
}

bool DataSetExportSource::isOpen() const
{
    return m_ds.isActive();
}

QList<ExportColumn> DataSetExportSource::columns() const
{
    QList<ExportColumn> out;
    for (int i : m_fields) {
        const FieldInfo& f = m_ds.field(i);
        ExportColumn c;
        c.title = f.label();
        c.fieldName = f.name();
        c.type = f.def.type;
        c.displayFormat = f.displayFormat;
        c.hasTextHook = bool(f.getText);
        out << c;
    }
    return out;
}

int DataSetExportSource::rowCount() const
{
    return m_ds.recordCount();
}

QVariant DataSetExportSource::value(int row, int column) const
{
    return m_ds.valueAt(row, m_fields.at(column));
}

QString DataSetExportSource::displayText(int row, int column) const
{
    return m_ds.displayTextAt(row, m_fields.at(column));
}

void DataSetExportSource::beginExport()
{
    // The place is remembered as the first field's value, so it identifies the record as far as
    // that field is unique. An empty data set leaves an invalid value, which endExport skips.
    m_saved = m_ds.isEmpty() || m_ds.fieldCount() == 0 ? QVariant() : m_ds.value(0);
    m_ds.disableControls();
}

void DataSetExportSource::endExport()
{
    // The record is looked up before the controls are enabled, so they come back with the data set
    // already in its place.
    if (m_saved.isValid() && m_ds.fieldCount() > 0)
        m_ds.locate(m_ds.field(0).name(), m_saved, LocateCaseInsensitive);
    m_ds.enableControls();
}

// --- data grid source -----------------------------------------------------------------

DataGridExportSource::DataGridExportSource(DataGrid& grid)
    : m_grid(grid)
{
    const DataSetModel* model = grid.model();
    // A column has to be visible both in the model's description and in the view. The list is made
    // once, so hiding a column later does not shift the export.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns().value(c).visible && !grid.view()->isColumnHidden(c))
            m_cols << c;
}

bool DataGridExportSource::isOpen() const
{
    return m_grid.dataSet() && m_grid.dataSet()->isActive();
}

QList<ExportColumn> DataGridExportSource::columns() const
{
    const DataSetModel* model = m_grid.model();
    const ClientDataSet* ds = m_grid.dataSet();
    QList<ExportColumn> out;
    for (int c : m_cols) {
        const GridColumn& gc = model->columns().at(c);
        ExportColumn e;
        const int fi = model->fieldOfColumn(c);
        e.title = gc.title;
        // A column without a field keeps an empty field name, which makes both exports leave its
        // cells blank.
        if (fi >= 0 && ds) {
            const FieldInfo& f = ds->field(fi);
            e.fieldName = f.name();
            e.type = f.def.type;
            // As the grid shows it: the column's format, else its look, else the field's.
            e.displayFormat = gc.displayFormat;
            if (e.displayFormat.isEmpty())
                e.displayFormat = gc.look == ValueLook::Auto && !f.displayFormat.isEmpty()
                    ? f.displayFormat
                    : LookFormat(gc.look, f.def.type);
            // A hook on the grid column or on the field is enough to make the shown text count.
            e.hasTextHook = bool(gc.text) || bool(f.getText);
            if (e.title.isEmpty())
                e.title = f.label();
        }
        // The first footer of the column alone decides whether a total is exported.
        e.footerIsSum = !gc.footers.isEmpty() && gc.footers.first().kind == FooterKind::Sum;
        out << e;
    }
    return out;
}

int DataGridExportSource::rowCount() const
{
    return m_grid.model()->rowCount();
}

QVariant DataGridExportSource::value(int row, int column) const
{
    const DataSetModel* model = m_grid.model();
    // ValueRole gives the value itself for typed cells; displayText asks the same cell for the
    // text on screen.
    return model->data(model->index(row, m_cols.at(column)), DataSetModel::ValueRole);
}

QString DataGridExportSource::displayText(int row, int column) const
{
    const DataSetModel* model = m_grid.model();
    return model->data(model->index(row, m_cols.at(column)), Qt::DisplayRole).toString();
}

int DataGridExportSource::footerRowCount() const
{
    return m_grid.model()->footerRowCount();
}

QString DataGridExportSource::footerText(int footerRow, int column) const
{
    // The model takes the column first and the footer row second, the reverse of this method.
    return m_grid.model()->footerText(m_cols.at(column), footerRow);
}

void DataGridExportSource::beginExport()
{
    ClientDataSet* ds = m_grid.dataSet();
    m_saved = ds->isEmpty() || ds->fieldCount() == 0 ? QVariant() : ds->value(0);
    ds->disableControls();
}

void DataGridExportSource::endExport()
{
    ClientDataSet* ds = m_grid.dataSet();
    // Without a data set there is no record to return to and there are no controls to enable.
    if (!ds)
        return;
    if (m_saved.isValid() && ds->fieldCount() > 0)
        ds->locate(ds->field(0).name(), m_saved, LocateCaseInsensitive);
    ds->enableControls();
}

// --- selection ---------------------------------------------------------------------------

TableViewSelection::TableViewSelection(const QTableView& view)
    : m_view(view)
{
}

int TableViewSelection::columnCount() const
{
    // Without a model the counts are 0, so loops over rows and columns do nothing.
    return m_view.model() ? m_view.model()->columnCount() : 0;
}

bool TableViewSelection::columnVisible(int column) const
{
    return !m_view.isColumnHidden(column);
}

QString TableViewSelection::columnTitle(int column) const
{
    return m_view.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool TableViewSelection::columnNumeric(int column) const
{
    // A column is numeric when its values are numbers.
    const QAbstractItemModel* m = m_view.model();
    // The first value that is not null decides for the whole column: null, null, 5 makes it
    // numeric, while a leading text does not, whatever follows. A column without values is not
    // numeric.
    for (int r = 0; r < m->rowCount(); ++r) {
        const QVariant v = m->data(m->index(r, column), Qt::EditRole);
        if (!v.isValid() || isNullish(v))
            continue;
        switch (valueKind(v)) {
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Double:
        case ValueKind::Decimal:
            return true;
        default:
            return v.typeId() == QMetaType::Float || v.typeId() == QMetaType::UInt
                || v.typeId() == QMetaType::ULongLong;
        }
    }
    return false;
}

int TableViewSelection::rowCount() const
{
    return m_view.model() ? m_view.model()->rowCount() : 0;
}

int TableViewSelection::currentRow() const
{
    // Without a current cell Qt gives -1 here, which the selection functions test for.
    return m_view.currentIndex().row();
}

int TableViewSelection::currentColumn() const
{
    return m_view.currentIndex().column();
}

QString TableViewSelection::cellText(int row, int column) const
{
    return m_view.model()->data(m_view.model()->index(row, column), Qt::DisplayRole).toString();
}

QVariant TableViewSelection::cellValue(int row, int column) const
{
    return m_view.model()->data(m_view.model()->index(row, column), Qt::EditRole);
}

GridSelection TableViewSelection::selection() const
{
    GridSelection s;
    const QItemSelectionModel* sm = m_view.selectionModel();
    if (!sm || !m_view.model())
        return s;
    const QModelIndexList cells = sm->selectedIndexes();
    // One selected cell counts as no selection, so the callers fall back to the current cell.
    if (cells.size() <= 1)
        return s;
    const int rows = rowCount();
    const int cols = columnCount();
    // Three rows of four columns are all selected at 12 cells. The product is taken in qsizetype,
    // as a large grid could overflow an int.
    if (cells.size() == qsizetype(rows) * cols) {
        s.kind = GridSelection::All;
        return s;
    }
    // Whole rows or columns count as such when the view selects by rows or
    // columns; otherwise a drag gives a rectangle.
    const auto behavior = m_view.selectionBehavior();
    // Qt lists a row here when it is selected across all its columns.
    const QModelIndexList fullRows = sm->selectedRows();
    if (behavior == QAbstractItemView::SelectRows && !fullRows.isEmpty()) {
        s.kind = GridSelection::Rows;
        for (const QModelIndex& i : fullRows)
            s.rows << i.row();
        return s;
    }
    const QModelIndexList fullCols = sm->selectedColumns();
    if (behavior == QAbstractItemView::SelectColumns && !fullCols.isEmpty()) {
        s.kind = GridSelection::Columns;
        for (const QModelIndex& i : fullCols)
            s.columns << i.column();
        // The selection model promises no order, and the text is to run from left to right.
        std::sort(s.columns.begin(), s.columns.end());
        return s;
    }
    s.kind = GridSelection::Rect;
    // The start values are beyond any cell, so the first one sets all four edges. Cells (2,1) and
    // (4,3) give rows 2 to 4 and columns 1 to 3, with the cells between them counted in even if
    // they are not selected.
    s.top = s.left = std::numeric_limits<int>::max();
    s.bottom = s.right = -1;
    for (const QModelIndex& i : cells) {
        s.top = std::min(s.top, i.row());
        s.bottom = std::max(s.bottom, i.row());
        s.left = std::min(s.left, i.column());
        s.right = std::max(s.right, i.column());
    }
    return s;
}

DataGridSelection::DataGridSelection(const DataGrid& grid)
    : TableViewSelection(*grid.view())
    , m_grid(grid)
{
}

QString DataGridSelection::columnTitle(int column) const
{
    const GridColumn& gc = m_grid.model()->columns().at(column);
    // A title set on the grid column goes before the header text of the model.
    if (!gc.title.isEmpty())
        return gc.title;
    return TableViewSelection::columnTitle(column);
}

bool DataGridSelection::columnNumeric(int column) const
{
    // The field's type decides, so no rows are read and a column without values can still be
    // numeric.
    const int fi = m_grid.model()->fieldOfColumn(column);
    return fi >= 0 && m_grid.dataSet() && m_grid.dataSet()->field(fi).isNumeric();
}

QVariant DataGridSelection::cellValue(int row, int column) const
{
    const DataSetModel* model = m_grid.model();
    return model->data(model->index(row, column), DataSetModel::ValueRole);
}

int DataGridSelection::footerRowCount() const
{
    return m_grid.model()->footerRowCount();
}

QString DataGridSelection::footerText(int footerRow, int column) const
{
    return m_grid.model()->footerText(column, footerRow);
}

GridSelection DataGridSelection::selection() const
{
    const ClientDataSet* ds = m_grid.dataSet();
    const QList<Bookmark> marked = m_grid.markedBookmarks();
    // Marked records take precedence over the cells selected in the view.
    if (ds && !marked.isEmpty()) {
        GridSelection s;
        // Marking every record counts as All, which adds titles and footers to the text. A single
        // marked record stays Rows, even if it is the only one.
        s.kind = marked.size() == ds->recordCount() && marked.size() > 1 ? GridSelection::All : GridSelection::Rows;
        for (Bookmark b : marked)
            s.rows << ds->rowOfBookmark(b);
        return s;
    }
    return TableViewSelection::selection();
}

// --- selection tools ------------------------------------------------------------------------

QString GetSelectionText(const SelectionSource& grid)
{
    const GridSelection s = grid.selection();
    QList<int> visible;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.columnVisible(c))
            visible << c;
    // Joins the cells of one row with tabs; the caller passes how a cell's text is found, so
    // titles, data and footers share it.
    auto line = [&](const QList<int>& cols, auto cell) {
        QStringList parts;
        for (int c : cols)
            parts << cell(c);
        return parts.join(QLatin1Char('\t'));
    };
    QString out;
    switch (s.kind) {
    case GridSelection::None:
        if (grid.currentRow() >= 0 && grid.currentColumn() >= 0)
            out = grid.cellText(grid.currentRow(), grid.currentColumn());
        break;
    case GridSelection::Rows:
        // Each row ends with a line break here, while a rectangle has breaks between its rows
        // alone: two by two cells give "a\tb\nc\td".
        for (int r : s.rows)
            out += line(visible, [&](int c) { return grid.cellText(r, c); }) + QLatin1Char('\n');
        break;
    case GridSelection::Rect: {
        QList<int> cols;
        // Hidden columns inside the rectangle are left out of the text.
        for (int c : visible)
            if (c >= s.left && c <= s.right)
                cols << c;
        QStringList lines;
        for (int r = s.top; r <= s.bottom; ++r)
            lines << line(cols, [&](int c) { return grid.cellText(r, c); });
        out = lines.join(QLatin1Char('\n'));
        break;
    }
    case GridSelection::Columns:
    case GridSelection::All: {
        QList<int> cols;
        if (s.kind == GridSelection::All) {
            cols = visible;
        } else {
            for (int c : s.columns)
                if (grid.columnVisible(c))
                    cols << c;
        }
        // Whole columns and whole grids are copied with their titles above and the footer rows
        // below.
        out += line(cols, [&](int c) { return grid.columnTitle(c); }) + QLatin1Char('\n');
        for (int r = 0; r < grid.rowCount(); ++r)
            out += line(cols, [&](int c) { return grid.cellText(r, c); }) + QLatin1Char('\n');
        for (int f = 0; f < grid.footerRowCount(); ++f)
            out += line(cols, [&](int c) { return grid.footerText(f, c); }) + QLatin1Char('\n');
        break;
    }
    }
    return out;
}

QVariant GetSelectionSum(const SelectionSource& grid, bool allowNonNumeric)
{
    // Gives nothing for a null or a text, so such a cell is left out of the sum instead of
    // counting as 0.
    auto number = [](const QVariant& v) -> std::optional<double> {
        switch (valueKind(v)) {
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Double:
            return v.toDouble();
        case ValueKind::Decimal:
            return v.value<Decimal>().toDouble();
        default:
            return std::nullopt;
        }
    };
    const GridSelection s = grid.selection();
    if (s.kind == GridSelection::None) {
        const int r = grid.currentRow();
        const int c = grid.currentColumn();
        if (r < 0 || c < 0 || !grid.columnVisible(c) || !grid.columnNumeric(c))
            return nullValue();
        const auto n = number(grid.cellValue(r, c));
        return n ? QVariant(*n) : nullValue();
    }
    // Sums exist for a rectangle or the current cell; whole rows, whole columns and the whole grid
    // give null.
    if (s.kind != GridSelection::Rect)
        return nullValue();
    // Stays empty until a number is met, which tells a sum of 0 from a rectangle without numbers.
    // The cells 1.5, null and 2 give 3.5.
    std::optional<double> sum;
    for (int r = s.top; r <= s.bottom; ++r)
        for (int c = s.left; c <= s.right; ++c) {
            if (!grid.columnVisible(c))
                continue;
            // A visible column that is not numeric either cancels the whole sum or, with
            // allowNonNumeric, is passed over.
            if (!grid.columnNumeric(c)) {
                if (!allowNonNumeric)
                    return nullValue();
                continue;
            }
            if (const auto n = number(grid.cellValue(r, c)))
                sum = sum.value_or(0) + *n;
        }
    return sum ? QVariant(*sum) : nullValue();
}

} // namespace qrt::client
