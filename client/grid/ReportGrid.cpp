/*
 * Shows a report as a table whose cells hold a text, a tag and an image, with merged areas and
 * foldable row groups. The model keeps the cells and derives alignment, font and row colour from
 * the tags, while the view keeps merges, row heights and groups. Changes to heights or groups end
 * in applyRowVisibility(), which hides and sizes the rows. Between beginUpdate() and endUpdate()
 * cell changes and visibility are gathered and passed on once. Set the row and column counts
 * before merging, since changing either drops the merges, and the row count also drops groups and
 * heights.
 */
#include "ReportGrid.h"

#include "GridCellDelegate.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>

#include <algorithm>
#include <set>

namespace qrt::client {

// The cells of a report grid and their look. The rare cells with an object
// keep it in a side table, so a cell is only its text, tag and image.
class ReportGridModel : public QAbstractTableModel {
public:
    struct Cell {
        QString text;
        // Tag 3 aligns right and 4 centres; a tag other than 0 makes the text bold, and tag 1 in
        // column 1 marks the whole row.
        int tag = 0;
        // -1 means no image.
        int image = -1;
    };

    explicit ReportGridModel(TReportGrid* grid)
        : QAbstractTableModel(grid)
        , m_grid(grid)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }

    // Rows are stored one after another: rows added or dropped at the end
    // leave the others in place.
    void setRows(int rows)
    {
        rows = std::max(0, rows);
        if (rows == m_rows)
            return;
        beginResetModel();
        // A cell lies at row * columns + column, so the row count does not affect its place. With
        // 2 columns, going from 5 rows to 3 keeps the first 6 cells, which are rows 0 to 2.
        m_cells.resize(qsizetype(rows) * m_cols);
        if (rows < m_rows)
            dropObjects([rows](int r, int) { return r >= rows; });
        m_rows = rows;
        endResetModel();
    }

    void setCols(int cols)
    {
        cols = std::max(0, cols);
        if (cols == m_cols)
            return;
        beginResetModel();
        if (m_rows == 0) {
            m_cells.clear();
        } else {
            // A new column count shifts the cells, so they are moved one by one: going from 3
            // columns to 4, cell (1, 2) moves from place 5 to 6.
            QList<Cell> cells(qsizetype(m_rows) * cols);
            const int kept = std::min(cols, m_cols);
            for (int r = 0; r < m_rows; ++r)
                for (int c = 0; c < kept; ++c)
                    cells[qsizetype(r) * cols + c] = std::move(m_cells[qsizetype(r) * m_cols + c]);
            m_cells = std::move(cells);
        }
        // Objects are keyed by row and column, so those that remain need no move; the ones in
        // dropped columns are removed.
        if (cols < m_cols)
            dropObjects([cols](int, int c) { return c >= cols; });
        m_cols = cols;
        endResetModel();
    }

    void clearAll()
    {
        beginResetModel();
        for (auto& c : m_cells)
            c = Cell{};
        m_objects.clear();
        endResetModel();
    }

    void setObject(int row, int col, const QVariant& object)
    {
        // An invalid object removes the entry, which keeps the table down to cells that have one.
        if (object.isValid())
            m_objects.insert(key(row, col), object);
        else
            m_objects.remove(key(row, col));
    }

    QVariant object(int row, int col) const { return m_objects.value(key(row, col)); }

    bool valid(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }
    // The place is not checked here; callers test valid() first.
    Cell& cell(int row, int col) { return m_cells[qsizetype(row) * m_cols + col]; }
    const Cell* cellAt(int row, int col) const
    {
        return valid(row, col) ? &m_cells[qsizetype(row) * m_cols + col] : nullptr;
    }

    void changed(int row, int col)
    {
        // Within a batch the change is merely noted, and endBatch() reports the whole table.
        if (m_batch > 0) {
            m_batchChanged = true;
            return;
        }
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i);
    }

    void beginBatch() { ++m_batch; }
    int batchDepth() const { return m_batch; }

    void endBatch()
    {
        // An end without a beginning is ignored, and an inner end just lowers the depth. The
        // outermost one signals, and only when something has changed.
        if (m_batch == 0 || --m_batch > 0 || !m_batchChanged)
            return;
        m_batchChanged = false;
        if (m_rows > 0 && m_cols > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const Cell* c = cellAt(index.row(), index.column());
        if (!c)
            return {};
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return c->text;
        case Qt::DecorationRole:
            if (c->image >= 0 && imageSource)
                return imageSource(c->image);
            return {};
        case Qt::TextAlignmentRole: {
            Qt::Alignment h = Qt::AlignLeft;
            if (c->tag == 3)
                h = Qt::AlignRight;
            else if (c->tag == 4 || (c->image >= 0 && c->text.isEmpty()))
                h = Qt::AlignHCenter;
            return int(h | Qt::AlignVCenter);
        }
        case Qt::FontRole: {
            // Column 1 speaks for the row: its tag 1 makes the cells of the row bold.
            const Cell* first = cellAt(row, 1);
            if (c->tag != 0 || m_grid->isFixedRow(row) || (first && first->tag == 1)) {
                QFont f = m_grid->font();
                f.setBold(true);
                return f;
            }
            return {};
        }
        case Qt::BackgroundRole:
            return QBrush(rowColour(row));
        default:
            return {};
        }
    }

    QColor rowColour(int row) const
    {
        // The order of the tests decides: a row tagged 1 is grey even when it is fixed or inside a
        // group, and a fixed row comes before a group's body.
        const Cell* first = cellAt(row, 1);
        if (first && first->tag == 1)
            return QColor::fromRgb(kReportGreyRow);
        if (m_grid->isFixedRow(row))
            return QApplication::palette().color(QPalette::Button);
        if (m_grid->inGroupBody(row))
            return QColor::fromRgb(kReportGroupRow);
        // Stripes are counted from the first row below the fixed ones. With 2 fixed rows, row 2
        // gives 1 and the tooltip colour, row 3 gives 2 and white.
        const int n = row - m_grid->fixedRows() + 1;
        return n % 2 == 1 ? QApplication::palette().color(QPalette::ToolTipBase) : QColor(Qt::white);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    std::function<QIcon(int)> imageSource;

private:
    TReportGrid* m_grid;
    int m_rows = 0;
    int m_cols = 0;
    int m_batch = 0;
    bool m_batchChanged = false;
    QList<Cell> m_cells;
    QHash<quint64, QVariant> m_objects; // by row << 32 | column

    // The casts through quint32 keep the sign of a column from spreading into the row's half.
    // dropObjects() takes the key apart the same way.
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

    template <class Outside> void dropObjects(Outside outside)
    {
        for (auto it = m_objects.begin(); it != m_objects.end();)
            if (outside(int(it.key() >> 32), int(quint32(it.key()))))
                it = m_objects.erase(it);
            else
                ++it;
    }
};

TReportGrid::TReportGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new ReportGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    // Lets rows be as low as their given height instead of the style's minimum.
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(true);
}

TReportGrid::~TReportGrid() = default;

void TReportGrid::forgetSpans()
{
    // The three records go together: the view's spans, the list of areas, and the map from cells
    // to places in that list.
    clearSpans();
    m_spans.clear();
    m_spanOf.clear();
}

void TReportGrid::clearCells()
{
    forgetSpans();
    clearRowGroups();
    m_model->clearAll();
    // -1 stands for the default height, so rows hidden by a height of 0 return. The call below is
    // needed because clearRowGroups() ran before the heights were reset.
    m_heights.fill(-1);
    applyRowVisibility();
}

void TReportGrid::setRowCount(int rows)
{
    // Merges, heights and groups are dropped even when the count stays the same; the texts of the
    // remaining rows are kept.
    forgetSpans();
    m_model->setRows(rows);
    // The heights must match the row count, because autoSizeRows() reads them without a check.
    m_heights.resize(std::max(0, rows));
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_groups.clear();
    applyRowVisibility();
}

void TReportGrid::setColumnCount(int columns)
{
    forgetSpans();
    m_model->setCols(columns);
}

int TReportGrid::rowCount() const
{
    return m_model->rowCount();
}

int TReportGrid::columnCount() const
{
    return m_model->columnCount();
}

void TReportGrid::setFixedRows(int rows)
{
    m_fixedRows = std::max(0, rows);
    viewport()->update();
}

void TReportGrid::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    // Rows whose height is -1 take the new default; those with a height of their own keep it.
    applyRowVisibility();
}

void TReportGrid::beginUpdate()
{
    m_model->beginBatch();
}

void TReportGrid::endUpdate()
{
    // A depth of 1 means the outermost update is ending. The batch must be closed first, because
    // applyRowVisibility() would otherwise postpone itself again.
    if (m_model->batchDepth() == 1 && m_visibilityPending) {
        m_model->endBatch();
        m_visibilityPending = false;
        applyRowVisibility();
        return;
    }
    m_model->endBatch();
}

void TReportGrid::setCell(int row, int column, const QString& text, int tag)
{
    // A place outside the grid is ignored, as in the other setters; the getters return an empty or
    // default value for it.
    if (!m_model->valid(row, column))
        return;
    auto& c = m_model->cell(row, column);
    c.text = text;
    c.tag = tag;
    m_model->changed(row, column);
}

QString TReportGrid::cellText(int row, int column) const
{
    const auto* c = m_model->cellAt(row, column);
    return c ? c->text : QString();
}

QString TReportGrid::displayText(int row, int column) const
{
    // For a merged cell this is the text of the area's top left cell, which is the one shown.
    const QPoint base = baseCell(row, column);
    return cellText(base.y(), base.x());
}

void TReportGrid::setTag(int row, int column, int tag)
{
    if (!m_model->valid(row, column))
        return;
    m_model->cell(row, column).tag = tag;
    m_model->changed(row, column);
}

int TReportGrid::tag(int row, int column) const
{
    const auto* c = m_model->cellAt(row, column);
    return c ? c->tag : 0;
}

void TReportGrid::setObject(int row, int column, const QVariant& object)
{
    if (m_model->valid(row, column))
        m_model->setObject(row, column, object);
}

QVariant TReportGrid::object(int row, int column) const
{
    return m_model->valid(row, column) ? m_model->object(row, column) : QVariant();
}

void TReportGrid::setImage(int row, int column, int image)
{
    if (!m_model->valid(row, column))
        return;
    m_model->cell(row, column).image = image;
    m_model->changed(row, column);
}

int TReportGrid::image(int row, int column) const
{
    const auto* c = m_model->cellAt(row, column);
    return c ? c->image : -1;
}

void TReportGrid::setImageSource(std::function<QIcon(int)> source)
{
    m_model->imageSource = std::move(source);
}

void TReportGrid::mergeCells(int row, int column, int rows, int columns)
{
    if (!m_model->valid(row, column) || (rows <= 1 && columns <= 1))
        return;
    // The area is cut at the grid's edge and is at least 1 each way: 5 rows asked for at row 8 of
    // 10 become 2, and 0 rows by 3 columns become 1 by 3.
    rows = std::max(1, std::min(rows, rowCount() - row));
    columns = std::max(1, std::min(columns, columnCount() - column));
    setSpan(row, column, rows, columns);
    // In these rectangles and points x is the column and y the row.
    const QRect area(column, row, columns, rows);
    m_spans.append(area);
    for (int r = row; r < row + rows; ++r)
        for (int c = column; c < column + columns; ++c)
            m_spanOf.insert(cellKey(r, c), int(m_spans.size() - 1));
}

QPoint TReportGrid::baseCell(int row, int column) const
{
    const auto it = m_spanOf.constFind(cellKey(row, column));
    // A cell outside the merges is its own base, so callers need not test for a merge first.
    return it == m_spanOf.constEnd() ? QPoint(column, row) : m_spans[*it].topLeft();
}

bool TReportGrid::inHorizontalMerge(int row, int column) const
{
    const auto it = m_spanOf.constFind(cellKey(row, column));
    return it != m_spanOf.constEnd() && m_spans[*it].width() > 1;
}

bool TReportGrid::inVerticalMerge(int row, int column) const
{
    const auto it = m_spanOf.constFind(cellKey(row, column));
    return it != m_spanOf.constEnd() && m_spans[*it].height() > 1;
}

bool TReportGrid::isBaseCell(int row, int column) const
{
    return baseCell(row, column) == QPoint(column, row);
}

void TReportGrid::setGridRowHeight(int row, int height)
{
    if (row < 0 || row >= m_heights.size())
        return;
    // 0 hides the row, and a negative height stands for the default.
    m_heights[row] = height;
    applyRowVisibility();
}

int TReportGrid::gridRowHeight(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return 0;
    return m_heights[row] < 0 ? m_defaultRowHeight : m_heights[row];
}

void TReportGrid::autoSizeRows()
{
    for (int r = 0; r < rowCount(); ++r) {
        // A height of 0 marks a hidden row, and giving it a size would show it again.
        if (m_heights[r] == 0)
            continue;
        const int lines = [&] {
            int n = 1;
            // Line breaks in the text are counted, not lines wrapped by the column's width.
            for (int c = 0; c < columnCount(); ++c)
                n = std::max(n, int(cellText(r, c).count(QLatin1Char('\n'))) + 1);
            return n;
        }();
        // Three lines in a font 16 high need 3 * 16 + 6 = 54, unless the default height is
        // greater.
        m_heights[r] = std::max(m_defaultRowHeight, lines * fontMetrics().height() + 6);
    }
    applyRowVisibility();
}

void TReportGrid::autoSizeColumn(int column, int padding)
{
    if (column < 0 || column >= columnCount())
        return;
    // Measured in bold, since tagged cells and fixed rows are drawn that way.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // No character is wider than the font's widest: a line that short cannot
    // widen the column and is not measured.
    const int widest = std::max(1, fm.maxWidth());
    // With digits of one advance, lines that differ only in their digits
    // (amounts, days) are as wide: each pattern is measured once.
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    bool evenDigits = true;
    for (char16_t d = u'1'; d <= u'9'; ++d)
        evenDigits = evenDigits && fm.horizontalAdvance(QChar(d)) == digit;
    QHash<QString, int> measured;
    QString pattern;
    const auto advance = [&](QStringView line) {
        // Where digits differ in width a pattern would mislead, so the line itself is measured.
        if (!evenDigits)
            return fm.horizontalAdvance(line.toString());
        pattern = line.toString();
        // "12.05" and "98.71" both become "00.00" and share one measurement.
        for (QChar& c : pattern)
            if (c >= u'1' && c <= u'9')
                c = u'0';
        auto it = measured.constFind(pattern);
        if (it == measured.constEnd())
            it = measured.insert(pattern, fm.horizontalAdvance(pattern));
        return *it;
    };
    int width = 8;
    for (int r = 0; r < rowCount(); ++r) {
        // A text merged across columns has more room than this column, so it must not widen it;
        // cells merged just downwards are still measured.
        if (inHorizontalMerge(r, column))
            continue;
        const QString text = cellText(r, column);
        for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
            if (line.size() * widest + 8 > width)
                width = std::max(width, advance(line) + 8);
        if (image(r, column) >= 0)
            width = std::max(width, 24);
    }
    setColumnWidth(column, width + padding);
}

void TReportGrid::autoSizeColumns(int padding)
{
    for (int c = 0; c < columnCount(); ++c)
        autoSizeColumn(c, padding);
}

void TReportGrid::addRowGroup(int headRow, int lastRow)
{
    // A group needs at least one row below its head and must lie within the present rows,
    // otherwise it is ignored.
    if (headRow < 0 || lastRow <= headRow || lastRow >= rowCount())
        return;
    // A new group starts expanded.
    m_groups.append({headRow, lastRow, true});
    applyRowVisibility();
}

void TReportGrid::clearRowGroups()
{
    m_groups.clear();
    applyRowVisibility();
}

const TReportGrid::Group* TReportGrid::groupOf(int headRow) const
{
    // Returns a pointer into the list, valid until groups are added or cleared.
    for (const Group& g : m_groups)
        if (g.head == headRow)
            return &g;
    return nullptr;
}

bool TReportGrid::isGroupHead(int row) const
{
    return groupOf(row) != nullptr;
}

bool TReportGrid::inGroupBody(int row) const
{
    return std::any_of(
        m_groups.begin(), m_groups.end(), [row](const Group& g) { return row > g.head && row <= g.last; });
}

bool TReportGrid::isGroupExpanded(int headRow) const
{
    const Group* g = groupOf(headRow);
    return g && g->expanded;
}

void TReportGrid::setGroupExpanded(int headRow, bool expanded)
{
    for (Group& g : m_groups)
        if (g.head == headRow && g.expanded != expanded) {
            g.expanded = expanded;
            applyRowVisibility();
            m_model->changed(headRow, 0);
            emit groupToggled(headRow, expanded);
        }
}

void TReportGrid::expandAll()
{
    // No groupToggled is emitted here or in collapseAll(), unlike setGroupExpanded().
    for (Group& g : m_groups)
        g.expanded = true;
    applyRowVisibility();
}

void TReportGrid::collapseAll()
{
    for (Group& g : m_groups)
        g.expanded = false;
    applyRowVisibility();
}

void TReportGrid::applyRowVisibility()
{
    // Within an update the rows are shown or hidden once, at its end.
    if (m_model->batchDepth() > 0) {
        m_visibilityPending = true;
        return;
    }
    // Gathers the rows of all folded groups, so a row stays hidden while one group around it is
    // folded. With groups 2 to 10 and 4 to 6, folding the first hides rows 3 to 10, the second
    // head included.
    std::set<int> folded;
    for (const Group& g : m_groups)
        if (!g.expanded)
            for (int r = g.head + 1; r <= g.last; ++r)
                folded.insert(r);
    for (int r = 0; r < rowCount(); ++r) {
        const bool hidden = folded.count(r) > 0 || (r < m_heights.size() && m_heights[r] == 0);
        setRowHidden(r, hidden);
        // Heights are given to visible rows here; a row that was hidden gets its height when it
        // returns.
        if (!hidden)
            setRowHeight(r, gridRowHeight(r));
    }
    // Column 0 of a head row belongs to the sign, and a text set there is overwritten. The cells
    // are written without changed(), so the repaint below brings the signs to the screen.
    for (const Group& g : m_groups)
        if (m_model->valid(g.head, 0))
            m_model->cell(g.head, 0).text = g.expanded ? QStringLiteral("−") : QStringLiteral("+");
    viewport()->update();
}

QList<QPoint> TReportGrid::selectedCells() const
{
    QList<QPoint> cells;
    const QModelIndexList list = selectionModel()->selectedIndexes();
    for (const QModelIndex& i : list)
        cells.append({i.column(), i.row()});
    // Ordered by row and then by column, which also puts equal points side by side for unique().
    std::sort(cells.begin(), cells.end(),
        [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

void TReportGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // Column 1 is chosen because column 0 carries the group signs; a grid of one column falls back
    // to column 0.
    setCurrentIndex(m_model->index(row, std::min(1, columnCount() - 1)));
}

int TReportGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TReportGrid::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    // A press on a group's sign folds or unfolds it and goes no further, so the selection and the
    // current cell stay as they were.
    if (i.isValid() && i.column() == 0 && isGroupHead(i.row())) {
        setGroupExpanded(i.row(), !isGroupExpanded(i.row()));
        return;
    }
    QTableView::mousePressEvent(e);
}

} // namespace qrt::client
