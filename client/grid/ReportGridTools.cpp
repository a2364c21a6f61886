/*
 * Works on a report grid through its public methods and keeps no state between calls. Column
 * widths travel between the grid and a settings key; cell texts become a decimal sum or workbook
 * values, and both share the helpers that drop blanks and recognise numbers. The export fills a
 * new workbook row by row, saves it and then opens it. Preview and print end in one painting
 * routine, which takes its scale from the device it is given, so the page setup must be settled
 * before it runs.
 */
#include "ReportGridTools.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "ExcelTemplate.h"
#include "PrgForm.h"
#include "RegistrySettings.h"
#include "ReportGrid.h"
#include "UserError.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>

namespace qrt::client {

namespace {

const QString rgKExportError = QStringLiteral("Произошла ошибка при выгрузке данных в Excel");
const QColor rgKExportGrey(192, 192, 192);

// Saving and loading both take their value names from here, so the two must stay in step. A width
// belongs to a position: after a column is inserted, those to its right load the widths stored for
// their former right-hand neighbours.
QString rgColumnValueName(int column)
{
    return QStringLiteral("Column_%1").arg(column);
}

// A plain number: digits with at most one point, an optional minus.
std::optional<Decimal> rgPlainNumber(const QString& text)
{
    // The point needs a digit on both sides, so "5.", ".5" and "1.234.5" give nothing. Callers
    // turn commas into points and drop blanks first.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    return Decimal::fromString(text);
}

QString rgWithoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    return text;
}

// Decimals a number format shows ("0.##" 2, "0" 0).
int rgFormatPlaces(const QString& format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    // Counting stops at the first character that is neither 0 nor #.
    int n = 0;
    for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
        ++n;
    return n;
}

bool rgIsNumberKind(ValueKind k)
{
    return k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64 || k == ValueKind::Double
        || k == ValueKind::Decimal;
}

Decimal rgAddDecimal(const Decimal& a, const Decimal& b)
{
    // Both numbers go to the finer scale before their units are added, so no digit is lost: 1.5
    // and 0.25 become 150 and 25 at scale 2, giving 175, that is 1.75.
    const int scale = std::max(a.scale(), b.scale());
    return Decimal(a.rescaled(scale).units() + b.rescaled(scale).units(), scale);
}

QString rgErrorMessage(const std::exception& e)
{
    return ActionGuard::errorText(e);
}

} // namespace

void SaveGridColumnWidths(const TReportGrid& grid, const QString& key)
{
    RegKey reg(key);
    for (int c = 0; c < grid.columnCount(); ++c)
        reg.setInteger(rgColumnValueName(c), grid.columnWidth(c));
}

void LoadGridColumnWidths(TReportGrid& grid, const QString& key)
{
    // An exception here ends the loading quietly: columns already set keep their new widths, the
    // rest their present ones. Saving has no such guard and lets errors reach the caller.
    try {
        const RegKey reg(key);
        if (!reg.exists())
            return;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QVariant v = reg.value(rgColumnValueName(c));
            if (!isNullish(v))
                grid.setColumnWidth(c, int(v.toLongLong()));
        }
    } catch (const std::exception&) {
    }
}

Decimal SumSelectedCells(const TReportGrid& grid)
{
    // The sum starts at scale 2, which an empty selection returns unchanged; a cell with more
    // decimals raises it.
    Decimal sum(0, 2);
    for (const QPoint& cell : grid.selectedCells()) {
        QString text = grid.displayText(cell.y(), cell.x());
        // "1 234,50" adds 1234.50, while "1,234.50" turns into "1.234.50" and is skipped.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        if (const auto n = rgPlainNumber(rgWithoutBlanks(text)))
            sum = rgAddDecimal(sum, *n);
    }
    return sum;
}

QString SelectedSumText(const TReportGrid& grid)
{
    return formatNumber(QStringLiteral("0.##"), SumSelectedCells(grid));
}

QVariant GridCellToExcelValue(const QVariant& value, const QString& numberFormat)
{
    const ValueKind kind = valueKind(value);
    if (kind == ValueKind::Bool)
        return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    if (rgIsNumberKind(kind)) {
        const Decimal d
            = kind == ValueKind::Decimal ? value.value<Decimal>() : Decimal::fromDouble(value.toDouble(), 10);
        // The result is a double whatever numeric kind came in, which lets the export recognise
        // numbers by that one kind.
        return d.rescaled(rgFormatPlaces(numberFormat)).toDouble();
    }
    QString text = value.toString();
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text = text.trimmed();
    if (text.isEmpty())
        return QString();
    // A number found in text keeps all its decimals, since the format applies only to values that
    // arrive as numbers: "1 234,567" gives 1234.567.
    if (kind == ValueKind::Text) {
        QString n = rgWithoutBlanks(text);
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        if (const auto d = rgPlainNumber(n))
            return d->toDouble();
    }
    return text;
}

bool ExcelAlignRight(const QVariant& value)
{
    const ValueKind kind = valueKind(value);
    return rgIsNumberKind(kind) || kind == ValueKind::Bool;
}

QString ExportGridToExcel(const TReportGrid& grid, const QString& title, const QString& numberFormat)
{
    // Stands outside the try block, so an exception from it reaches the caller without the export
    // heading.
    RequireExcel();
    WaitCursor wait;
    QWidget* owner = QApplication::activeWindow();
    try {
        ShowProgress(owner, 0, grid.rowCount(), QStringLiteral("Экспорт в Excel"));
        XlsxNewBook book;
        const bool titled = !title.trimmed().isEmpty();
        const int firstRow = titled ? 3 : 1;
        const int firstCol = grid.fixedColumns();
        for (int r = 0; r < grid.rowCount(); ++r) {
            ShowProgress(owner, r + 1, grid.rowCount(), QStringLiteral("Экспорт в Excel"));
            const int row = firstRow + r;
            const bool grey = grid.tag(r, 1) == 1 || grid.isFixedRow(r);
            const int height = grid.gridRowHeight(r);
            // A row hidden by height 0 is exported too, without a height of its own.
            if (height != grid.defaultRowHeight() && height != 24 && height != 0)
                book.setRowHeight(row, height);
            for (int c = firstCol; c < grid.columnCount(); ++c) {
                // Sheet columns count from 1 and keep their place when leading columns are left
                // out: with one fixed column the grid starts in sheet column 2.
                const int col = c + 1;
                const QPoint base = grid.baseCell(r, c);
                int lastCol = col;
                if (grid.inHorizontalMerge(r, c)) {
                    if (base.x() < c && base.x() >= firstCol)
                        continue; // written with the area's first cell of this row
                    // As a sheet column, lastCol is the last one covered; as a grid index it is
                    // the next one to test. For an area over grid columns 2 to 4 it starts at 3,
                    // passes 3 and 4 and stops at 5, giving sheet columns 3 to 5.
                    while (lastCol < grid.columnCount() && grid.baseCell(r, lastCol) == base)
                        ++lastCol;
                }
                const XlsxRange range{row, col, row, lastCol};
                if (lastCol > col)
                    book.merge(range);
                QVariant value;
                // Below the base row the value stays invalid: the cell is left empty but still
                // gets its border and fill.
                if (base.y() == r) {
                    value = GridCellToExcelValue(grid.displayText(r, c), numberFormat);
                    book.setValue(row, col, value);
                }
                const bool right = ExcelAlignRight(value);
                const bool number = valueKind(value) == ValueKind::Double;
                book.styleRange(range, [&](XlsxCellStyle& s) {
                    s.vAlign = XlsxCellStyle::VCenter;
                    s.border = true;
                    s.hAlign = right ? XlsxCellStyle::HRight : XlsxCellStyle::HLeft;
                    if (number)
                        s.numFormat = QStringLiteral("#,##0.00");
                    if (grey) {
                        s.fill = rgKExportGrey;
                        s.bold = true;
                    }
                });
            }
        }
        book.autoFitColumns(100);
        if (titled) {
            book.setText(2, 1, title);
            book.style(2, 1).bold = true;
            book.style(2, 1).fontSize = 14;
        }
        const QString path = NewWorkbookPath(title.trimmed().isEmpty() ? QStringLiteral("Экспорт") : title.trimmed());
        book.save(path);
        // Hidden before the workbook opens; if opening throws, the handlers below call this a
        // second time.
        HideProgress();
        OpenWorkbookForUser(path);
        return path;
    } catch (const SilentAbort&) {
        // Passed on unchanged, so callers still see a SilentAbort and not a UserError.
        HideProgress();
        throw;
    } catch (const std::exception& e) {
        HideProgress();
        throw UserError(rgKExportError + QLatin1Char('\n') + rgErrorMessage(e));
    }
}

// --- printing ----------------------------------------------------------------------

void RenderReportGrid(const TReportGrid& grid, const QString& title, QPagedPaintDevice& device)
{
    QPainter p(&device);
    const QRectF page(0, 0, device.width(), device.height());
    int total = 0;
    for (int c = grid.fixedColumns(); c < grid.columnCount(); ++c)
        total += grid.columnWidth(c);
    // Fitted to the page width: grid pixels to device pixels.
    const double scale = total > 0 ? page.width() / total : 1.0;
    QFont font = grid.font();
    // 6000 device pixels over 1000 grid pixels give scale 6 and 72-pixel text. The lower bound is
    // there because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(12 * scale))));
    QFont bold = font;
    bold.setBold(true);
    QFont head = grid.font();
    head.setPointSize(12);
    head.setBold(true);
    const double lineScale = scale;

    double y = 0;
    const auto pageHeader = [&] {
        p.setFont(font);
        // Measured on the device, because a font set in points has a pixel height that depends on
        // the resolution.
        const double h = QFontMetricsF(head, &device).height() * 1.5;
        p.drawText(QRectF(0, 0, page.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
            QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh:mm")));
        p.setFont(head);
        p.drawText(QRectF(0, 0, page.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, title);
        // Rows start below the header. The heading font is still set at this point, so each cell
        // sets its own before drawing text.
        y = h * 1.3;
    };
    pageHeader();
    p.setFont(font);
    for (int r = 0; r < grid.rowCount(); ++r) {
        // With a default of 21, a hidden row (0) prints at 21 and a row of 40 at 40, both before
        // scaling.
        const double h = std::max(grid.defaultRowHeight(), grid.gridRowHeight(r)) * lineScale;
        // Tested before the row is drawn, so a row that does not fit moves whole to the next page.
        if (y + h > page.height() && y > 0) {
            device.newPage();
            pageHeader();
        }
        double x = 0;
        for (int c = grid.fixedColumns(); c < grid.columnCount(); ++c) {
            const double w = grid.columnWidth(c) * scale;
            const QPoint base = grid.baseCell(r, c);
            // Text is painted at base cells only, across the widths of the area's columns but
            // within the height of the base row.
            if (base == QPoint(c, r)) {
                double width = w;
                for (int k = c + 1; k < grid.columnCount() && grid.baseCell(r, k) == base; ++k)
                    width += grid.columnWidth(k) * scale;
                const QRectF cell(x, y, width, h);
                // The model supplies the colour, so paper shows the screen's shading. The fill
                // comes first, as it would cover the frame and text.
                const QVariant bg = grid.model()->index(r, c).data(Qt::BackgroundRole);
                if (bg.canConvert<QBrush>())
                    p.fillRect(cell, bg.value<QBrush>());
                p.setPen(Qt::gray);
                p.drawRect(cell);
                p.setPen(Qt::black);
                p.setFont(grid.tag(r, c) != 0 || grid.tag(r, 1) == 1 || grid.isFixedRow(r) ? bold : font);
                const int t = grid.tag(r, c);
                const Qt::Alignment a = t == 3 ? Qt::AlignRight : t == 4 ? Qt::AlignHCenter : Qt::AlignLeft;
                p.drawText(
                    cell.adjusted(3, 0, -3, 0), int(a | Qt::AlignVCenter | Qt::TextWordWrap), grid.cellText(r, c));
            } else if (base.y() < r && base.x() == c) {
                // The lower part of a vertical area: its frame only.
                p.setPen(Qt::gray);
                p.drawLine(QPointF(x, y + h), QPointF(x + w, y + h));
            }
            x += w;
        }
        y += h;
    }
}

namespace {

void rgPreparePrinter(QPrinter& printer)
{
    printer.setPageOrientation(QPageLayout::Landscape);
}

} // namespace

void PreviewReportGrid(const TReportGrid& grid, const QString& title, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    rgPreparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The signal comes whenever the preview needs its pages again, and each time the grid is
    // painted anew. The captured references stay valid because exec returns only once the dialog
    // is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
        [&grid, &title](QPrinter* pr) { RenderReportGrid(grid, title, *pr); });
    dialog.exec();
}

void PrintReportGrid(const TReportGrid& grid, const QString& title, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    rgPreparePrinter(printer);
    QPrintDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Painting waits for the dialog, so the page size is that of the paper chosen there.
    RenderReportGrid(grid, title, printer);
}

} // namespace qrt::client
