/*
 * Shows flat report rows as a tree between a band strip and a footer strip, and writes such a tree
 * to an Excel workbook. setFlatRows gives a cell two values, the shown text and the raw value
 * under kTreeExportRole; sums and export read the raw one. It makes one item per column known at
 * that moment, so setColumns has to come first. The strips hold no data of their own: they read
 * columns, bands and header geometry while painting, and updateStrips asks them to repaint. An
 * export first turns the view into a btTreeLayout, which btExportTree then writes row by row.
 */
#include "BandedTree.h"

#include "ActionGuard.h"
#include "ExcelTemplate.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "UserError.h"
#include "ValueFormats.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString btKExportError = QStringLiteral("Произошла ошибка при выгрузке данных в Excel");
const QColor btKCaptionFill(192, 192, 192);
const QColor btKTopNodeFill(204, 255, 255);
const QString btKAmountFormat = QStringLiteral("#,##0.00");

// Bool is not a number here, so Yes/No values are neither summed nor formatted as amounts.
bool btIsNumberKind(ValueKind k)
{
    return k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64 || k == ValueKind::Double
        || k == ValueKind::Decimal;
}

// Units can be added only at one scale, so both sides go to the finer one: 1.5 (15 at scale 1) and
// 0.25 (25 at scale 2) become 150 + 25 = 175 at scale 2, which is 1.75.
Decimal btAddDecimal(const Decimal& a, const Decimal& b)
{
    const int scale = std::max(a.scale(), b.scale());
    return Decimal(a.rescaled(scale).units() + b.rescaled(scale).units(), scale);
}

// Anything that isn't a Decimal already goes through double and gets four decimals, so a sum with
// an integer in it has scale 4.
Decimal btAsDecimal(const QVariant& v)
{
    return valueKind(v) == ValueKind::Decimal ? v.value<Decimal>() : Decimal::fromDouble(v.toDouble(), 4);
}

// The amount format applies to number kinds alone; a text in an amount column is shown unchanged.
// Dates lose their time of day, and Null gives an empty text.
QString btShownText(const QVariant& v, bool amount)
{
    const ValueKind k = valueKind(v);
    if (k == ValueKind::Null || k == ValueKind::Empty)
        return {};
    if (amount && btIsNumberKind(k))
        return FormatSum(v);
    if (k == ValueKind::Date || k == ValueKind::DateTime)
        return FormatDate(v.toDate());
    if (k == ValueKind::Bool)
        return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    return v.toString();
}

// The x of each shown column in display order, for the strips.
struct btColumnSpan {
    // The index in the model and in m_columns, which differs from the place in the list once the
    // user has moved columns.
    int logical;
    int x;
    int width;
};

// Walks the visual indexes, so the list follows the screen from left to right, which the merging
// of neighbours in BandStrip needs. The x is relative to the viewport and already includes
// scrolling; it is negative for a column scrolled out to the left.
QList<btColumnSpan> btShownColumns(const QTreeView& view)
{
    QList<btColumnSpan> list;
    const QHeaderView* h = view.header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        list.append({logical, h->sectionViewportPosition(logical), h->sectionSize(logical)});
    }
    return list;
}

} // namespace

// The band captions above the column captions.
class BandStrip : public QWidget {
public:
    explicit BandStrip(TBandedTree* tree)
        : QWidget(tree)
        , m_tree(tree)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    // Draws one box over each run of neighbouring columns with the same band. Bands 0, 0, 1, 0
    // give three boxes, so a column moved away from its band gets a box with the caption of its
    // own.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QList<btColumnSpan> cols = btShownColumns(*m_tree->m_view);
        int i = 0;
        while (i < cols.size()) {
            const int band = m_tree->m_columns.value(cols[i].logical).band;
            int j = i;
            int width = 0;
            // Starts at i itself, so at least one column is taken and the outer loop always moves
            // on.
            while (j < cols.size() && m_tree->m_columns.value(cols[j].logical).band == band)
                width += cols[j++].width;
            // Column positions count from the viewport, while the strip spans the whole widget;
            // adding the viewport's x brings the two together. One pixel is left at the bottom
            // because drawRect draws its outline one pixel beyond the rectangle's height.
            const QRect r(cols[i].x + m_tree->m_view->viewport()->x(), 0, width, height() - 1);
            p.fillRect(r, palette().button());
            p.drawRect(r);
            // Columns without a band (-1), or with an index beyond the list, get an empty box.
            if (band >= 0 && band < m_tree->m_bands.size())
                p.drawText(r, Qt::AlignCenter, m_tree->m_bands[band].caption);
            i = j;
        }
    }

private:
    TBandedTree* m_tree;
};

// The footer: the sums of the columns that have one.
class FooterStrip : public QWidget {
public:
    explicit FooterStrip(TBandedTree* tree)
        : QWidget(tree)
        , m_tree(tree)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    // Asks footerValue again at each repaint, so the sums follow the model without being stored,
    // and the cost of a footerHook is paid here. A column without a sum gives Null and so an empty
    // box.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        for (const btColumnSpan& c : btShownColumns(*m_tree->m_view)) {
            const QRect r(c.x + m_tree->m_view->viewport()->x(), 0, c.width, height() - 1);
            p.drawRect(r);
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                btShownText(m_tree->footerValue(c.logical), true));
        }
    }

private:
    TBandedTree* m_tree;
};

TBandedTree::TBandedTree(QWidget* parent)
    : QWidget(parent)
    , m_view(new QTreeView(this))
    , m_model(new QStandardItemModel(this))
{
    // Both strips must exist before the first call of updateStrips, which uses them unchecked.
    m_bandStrip = new BandStrip(this);
    m_footerStrip = new FooterStrip(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bandStrip);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footerStrip);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    // Matches the initial false of m_showBands and m_showFooter.
    m_bandStrip->hide();
    m_footerStrip->hide();
    // The strips are separate widgets beside the view, so Qt doesn't repaint them when the
    // header's sections are resized, moved or scrolled.
    const auto repaint = [this] { updateStrips(); };
    connect(m_view->header(), &QHeaderView::sectionResized, this, repaint);
    connect(m_view->header(), &QHeaderView::sectionMoved, this, repaint);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

TBandedTree::~TBandedTree() = default;

// Describes the columns but leaves existing cells as they were: their texts and alignment were
// made from the former descriptions until setFlatRows runs again.
void TBandedTree::setColumns(const QList<TreeColumn>& columns)
{
    m_columns = columns;
    // The count goes first, because QStandardItemModel refuses header data for a section it
    // doesn't have yet.
    m_model->setColumnCount(int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        m_model->setHeaderData(c, Qt::Horizontal, columns[c].caption);
        m_view->setColumnHidden(c, !columns[c].visible);
    }
    updateStrips();
}

// Changes the description and the view together, so that columns() and the screen agree; an index
// out of range is ignored.
void TBandedTree::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    m_view->setColumnHidden(column, !visible);
    updateStrips();
}

void TBandedTree::setBands(const QList<TreeBand>& bands)
{
    m_bands = bands;
    updateStrips();
}

void TBandedTree::setShowBands(bool on)
{
    // The flag is kept beside the widget's state because the export asks for it, and isVisible()
    // would be false while a parent window is hidden.
    m_showBands = on;
    m_bandStrip->setVisible(on);
}

void TBandedTree::setShowFooter(bool on)
{
    m_showFooter = on;
    m_footerStrip->setVisible(on);
}

void TBandedTree::updateStrips()
{
    m_bandStrip->update();
    m_footerStrip->update();
}

// Works in two passes, since a parent may stand after its children: the first makes the cells and
// notes the first row of each key, the second hangs the rows. With keys 1, -1, -1 and parent 1 for
// the last two, both leaves end up under the first row.
void TBandedTree::setFlatRows(const QList<TreeFlatRow>& rows)
{
    // Removes the rows but keeps the column count and captions, which clear() would drop too.
    m_model->removeRows(0, m_model->rowCount());
    QList<QList<QStandardItem*>> items;
    QHash<QString, int> firstWithKey;
    items.reserve(rows.size());
    const auto keyOf = [](const QVariant& v) { return isNullish(v) ? QString() : v.toString(); };
    for (int i = 0; i < rows.size(); ++i) {
        QList<QStandardItem*> cells;
        for (int c = 0; c < m_columns.size(); ++c) {
            // A row with fewer values than columns yields an invalid value here, shown as an empty
            // cell.
            const QVariant v = rows[i].values.value(c);
            auto* item = new QStandardItem(btShownText(v, m_columns[c].amount));
            item->setData(v, kTreeExportRole);
            if (m_columns[c].amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells.append(item);
        }
        items.append(cells);
        const QString key = keyOf(rows[i].node);
        if (!key.isEmpty() && !firstWithKey.contains(key))
            firstWithKey.insert(key, i);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QString parentKey = keyOf(rows[i].parent);
        const auto it = firstWithKey.constFind(parentKey);
        // A row that names itself as parent is put at the top level, as is one whose parent key is
        // empty or not found. Rows hung under a common parent keep their order in the input.
        if (!parentKey.isEmpty() && it != firstWithKey.constEnd() && *it != i)
            items[*it].first()->appendRow(items[i]);
        else
            m_model->appendRow(items[i]);
    }
    updateStrips();
}

int TBandedTree::topLevelCount() const
{
    return m_model->rowCount();
}

// Any cell of the row will do as node, since the lookup moves to the wanted column. An invalid
// node gives an invalid value.
QVariant TBandedTree::nodeValue(const QModelIndex& node, int column) const
{
    return node.siblingAtColumn(column).data(kTreeExportRole);
}

QVariant TBandedTree::footerValue(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_columns[column].footerSum)
        return nullValue();
    // Stands after the check of footerSum, so the hook is asked just for columns that are declared
    // as summed.
    if (footerHook)
        return footerHook(column);
    // Begins at 0.00, so a summed column without any number shows zero and not Null.
    Decimal sum(0, 2);
    // Adds the top level alone; going down the tree as well would count amounts twice where a
    // parent already holds its children's total. For 10.50 and an integer 4 the result is 14.5000.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QVariant v = m_model->index(r, column).data(kTreeExportRole);
        if (btIsNumberKind(valueKind(v)))
            sum = btAddDecimal(sum, btAsDecimal(v));
    }
    return decimalValue(sum);
}

// --- export --------------------------------------------------------------------

QVariant TreeValueToExcelValue(const QVariant& value)
{
    const ValueKind k = valueKind(value);
    try {
        // Real texts leave here before any number parsing, so a code such as "007" keeps its zeros
        // in the workbook.
        switch (k) {
        case ValueKind::Empty:
        case ValueKind::Null:
            return QString();
        case ValueKind::Text:
            return value.toString();
        case ValueKind::Date:
        case ValueKind::DateTime:
            return FormatDate(value.toDate());
        case ValueKind::Bool:
            return value.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
        default:
            break;
        }
        if (btIsNumberKind(k))
            return btAsDecimal(value).rescaled(2).toDouble();
        const QString text = value.toString().trimmed();
        // Reached by the kinds not handled above; a blank text of such a kind counts as zero.
        if (text.isEmpty())
            return 0.0;
        QString n = text;
        // Accepts a decimal comma: "12,5" is read as 12.5.
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        if (const auto d = Decimal::fromString(n))
            return d->toDouble();
        return text;
    } catch (const std::exception&) {
        // A value that can't be converted falls back to its text, so one odd cell doesn't end the
        // export.
        return value.toString().trimmed();
    }
}

namespace {

struct btTreeLayout {
    // Borrowed, so the view has to outlive the layout. The lists columns, captions, amount and
    // footerValues run in parallel: place k in each belongs to the same exported column.
    const QTreeView* view = nullptr;
    QList<int> columns; // logical, in display order
    QStringList captions;
    QList<bool> amount;
    QList<QPair<QString, int>> bands; // caption, columns; empty: no band row
    bool footer = false;
    QList<QVariant> footerValues;
    // May stay unset, unlike value, which the export calls without a check.
    std::function<bool(const QModelIndex&)> bold;
    std::function<QVariant(const QModelIndex&)> value;
};

btTreeLayout btPlainLayout(const QTreeView& view)
{
    btTreeLayout l;
    l.view = &view;
    const QHeaderView* h = view.header();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (view.isColumnHidden(logical))
            continue;
        l.columns.append(logical);
        l.captions.append(view.model()->headerData(logical, Qt::Horizontal).toString());
        l.amount.append(false);
    }
    // A model that doesn't fill the export role still gives its displayed text.
    l.value = [](const QModelIndex& i) {
        const QVariant v = i.data(kTreeExportRole);
        return v.isValid() ? v : i.data(Qt::DisplayRole);
    };
    return l;
}

// The branch's own root belongs to the branch; the climb ends at the invisible root, whose index
// is invalid.
bool btInBranch(QModelIndex index, const QModelIndex& branch)
{
    for (; index.isValid(); index = index.parent())
        if (index == branch)
            return true;
    return false;
}

// Rows and columns of the workbook count from 1. r is the next free row throughout: captions,
// nodes and footer each continue where the previous part stopped.
QString btExportTree(const btTreeLayout& l, const QString& title, const QModelIndex& node, const QString& footerCaption)
{
    // Stands outside the try block, so its own exception reaches the caller without the export
    // error text around it.
    RequireExcel();
    WaitCursor wait;
    QWidget* owner = QApplication::activeWindow();
    try {
        const QAbstractItemModel* model = l.view->model();
        const int topCount = model->rowCount();
        ShowProgress(owner, 0, topCount, QStringLiteral("Экспорт в Excel"));
        XlsxNewBook book;
        const bool titled = !title.trimmed().isEmpty();
        // With a title the table starts in row 3, leaving row 2 empty below it.
        int r = titled ? 3 : 1;
        const int n = int(l.columns.size());
        const auto captionStyle = [](XlsxCellStyle& s) {
            s.hAlign = XlsxCellStyle::HCenter;
            s.vAlign = XlsxCellStyle::VCenter;
            s.border = true;
            s.fill = btKCaptionFill;
        };
        if (!l.bands.isEmpty()) {
            int col = 1;
            for (const auto& [caption, count] : l.bands) {
                // The end is inclusive: a band of two columns starting at column 1 covers 1 to 2,
                // and the next band starts at 3. A single cell needs no merge.
                const XlsxRange range{r, col, r, col + count - 1};
                if (count > 1)
                    book.merge(range);
                book.setText(r, col, caption);
                book.styleRange(range, captionStyle);
                col += count;
            }
            ++r;
        }
        for (int k = 0; k < n; ++k) {
            book.setText(r, k + 1, l.captions[k]);
            captionStyle(book.style(r, k + 1));
            book.style(r, k + 1).bold = true;
        }
        ++r;

        // A std::function, because the lambda has to call itself for the children.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int i = 0; i < model->rowCount(parent); ++i) {
                const QModelIndex index = model->index(i, 0, parent);
                ShowProgress(owner, i + 1, topCount, QStringLiteral("Экспорт в Excel"));
                // A node outside the branch isn't written, but its children are still visited
                // below, since the wanted branch may lie deeper.
                if (!node.isValid() || btInBranch(index, node)) {
                    // Top level means the tree's own top and not the root of the exported branch;
                    // depth counts the same way, so a deep branch keeps its indentation and gets
                    // no top-level fill.
                    const bool top = !parent.isValid();
                    const bool bold = top || (l.bold && l.bold(index));
                    for (int k = 0; k < n; ++k) {
                        QVariant v = TreeValueToExcelValue(l.value(index.siblingAtColumn(l.columns[k])));
                        if (k == 0 && depth > 0) {
                            // Leading blanks need a text cell, so a number is first written in the
                            // shortest form that reads back to the same value: 12.5 at depth 2
                            // becomes eight blanks and "12.5".
                            const QString text = valueKind(v) == ValueKind::Double
                                ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest)
                                : v.toString();
                            v = QString(4 * depth, QLatin1Char(' ')) + text;
                        }
                        book.setValue(r, k + 1, v);
                        XlsxCellStyle& s = book.style(r, k + 1);
                        s.border = true;
                        if (l.amount[k])
                            s.numFormat = btKAmountFormat;
                        if (top)
                            s.fill = btKTopNodeFill;
                        s.bold = bold;
                    }
                    ++r;
                }
                // Collapsed nodes end the walk even when the wanted branch lies below them.
                if (l.view->isExpanded(index))
                    walk(index, depth + 1);
            }
        };
        walk(QModelIndex(), 0);

        // Comes before the title is written, so a long title doesn't stretch the first column.
        book.autoFitColumns(100);
        if (titled) {
            book.setText(1, 1, title);
            book.style(1, 1).bold = true;
            book.style(1, 1).fontSize = 14;
        }
        if (l.footer) {
            book.setText(r, 1, footerCaption);
            book.style(r, 1).bold = true;
            for (int k = 0; k < n; ++k) {
                const QVariant v = l.footerValues.value(k);
                // Null leaves the cell alone, which keeps the footer caption when the first column
                // has no sum.
                if (isNullish(v))
                    continue;
                book.setValue(r, k + 1, TreeValueToExcelValue(v));
                book.style(r, k + 1).bold = true;
                book.style(r, k + 1).numFormat = btKAmountFormat;
            }
        }
        const QString path = NewWorkbookPath(titled ? title.trimmed() : QStringLiteral("Экспорт"));
        book.save(path);
        HideProgress();
        OpenWorkbookForUser(path);
        return path;
    } catch (const SilentAbort&) {
        // Caught ahead of the general handler, so that it passes on with its own type instead of
        // becoming a UserError with a message.
        HideProgress();
        throw;
    } catch (const std::exception& e) {
        HideProgress();
        throw UserError(btKExportError + QLatin1Char('\n') + ActionGuard::errorText(e));
    }
}

} // namespace

QString ExportTreeListToExcel(
    const TBandedTree& tree, const QString& title, const QModelIndex& node, const QString& footerCaption)
{
    btTreeLayout l = btPlainLayout(*tree.view());
    for (int k = 0; k < l.columns.size(); ++k)
        l.amount[k] = tree.columns().value(l.columns[k]).amount;
    if (tree.showBands()) {
        // There is no step in the loop head: the inner loop moves k past the whole run of columns
        // with the same band, and it takes at least one.
        for (int k = 0; k < l.columns.size();) {
            const int band = tree.columns().value(l.columns[k]).band;
            int count = 0;
            while (k < l.columns.size() && tree.columns().value(l.columns[k]).band == band) {
                ++count;
                ++k;
            }
            // A run without a known band still gets an entry, with an empty caption, so that the
            // bands after it stay above their own columns.
            const bool known = band >= 0 && band < tree.bands().size();
            if (known && !tree.bands()[band].visible)
                continue;
            l.bands.append({known ? tree.bands()[band].caption : QString(), count});
        }
    }
    l.footer = tree.showFooter();
    // Follows the display order of l.columns, because the export reads the footer values by place
    // and not by model column.
    for (int logical : l.columns)
        l.footerValues.append(tree.footerValue(logical));
    l.bold = tree.nodeBold;
    return btExportTree(l, title, node, footerCaption);
}

QString ExportTreeListToExcel(
    const QTreeView& tree, const QString& title, const QModelIndex& node, const QString& footerCaption)
{
    return btExportTree(btPlainLayout(tree), title, node, footerCaption);
}

} // namespace qrt::client
