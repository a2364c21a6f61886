/*
 * Shows a ClientDataSet in a table with multi-level titles, a row of filter editors inside the
 * header and a footer of sums. The view stays for the grid's lifetime until its destructor, while
 * setDataSet swaps the DataSetModel between the view and the data. The current row is synchronised
 * both ways by onCursorMoved and onViewRowChanged, with m_syncing stopping the echo. Filter texts
 * are kept per column in m_filterTexts and joined into one expression for the data set. The
 * editors and the footer are placed by hand, so scrolling and changes of columns or geometry lead
 * to layoutOverlays.
 */
#include "DataGrid.h"

#include "GridCellDelegate.h"
#include "GridScrollBar.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Titles in one or more levels ("A|B": a band A over the columns that share
// it), sort markers, and the title filter row below the titles.
class BandedHeader : public QHeaderView {
public:
    explicit BandedHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        // A header created by hand is neither movable nor clickable by default, and sorting
        // depends on the sectionClicked signal that clickable sections send.
        setSectionsMovable(true);
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    // Zero means no filter row. rebuildFilterEditors sets it, and sizeHint reserves that much
    // space below the titles.
    int filterHeight = 0;

    // Null while no model is set or when it is of another class, hence the checks in the callers.
    DataSetModel* dsModel() const { return qobject_cast<DataSetModel*>(model()); }

    int levelHeight() const
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        // At least 20 pixels: a font height of 16 gives 24, one of 10 gives 20.
        return std::max(fontMetrics().height() + 8, 20);
    }
    int titleHeight() const { return levelHeight() * (dsModel() ? dsModel()->titleLevels() : 1); }

    // The width a column needs to show its own title whole (a band's text
    // spans several columns and is left out), with room for the sort marker.
    int titleWidth(const QString& title) const
    {
        const QStringList parts = title.trimmed().split(QLatin1Char('|'));
        // "A|B|C" is measured as "B C", the text of the lower cell, and a plain title as it is.
        const QString own = parts.size() > 1 ? parts.mid(1).join(QLatin1Char(' ')) : parts.first();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return fontMetrics().horizontalAdvance(own) + 2 * margin + 20;
    }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(titleHeight() + filterHeight);
        return s;
    }

protected:
    // r is where the cell is laid out and clip the part that may be painted. They differ for a
    // band, whose text is centred over several columns while one section paints just its own
    // slice.
    void drawCell(QPainter* p, const QRect& r, const QString& text, int logical, const QRect& clip) const
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logical;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        if (const QVariant color = model()->headerData(logical, Qt::Horizontal, Qt::ForegroundRole); color.isValid())
            opt.palette.setColor(QPalette::ButtonText, color.value<QColor>());
        p->save();
        p->setClipRect(clip);
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        p->restore();
    }

    // Qt paints one section at a time, so each column of a band works out the band's full extent
    // and draws it clipped to itself; side by side the slices form one caption. Neighbours are
    // taken in visual order, so moving a column regroups the bands.
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        DataSetModel* m = dsModel();
        if (!m) {
            QHeaderView::paintSection(p, rect, logical);
            return;
        }
        const int levels = m->titleLevels();
        const int lh = levelHeight();
        const QRect title(rect.x(), rect.y(), rect.width(), lh * levels);
        const QStringList parts = m->titleParts(logical);
        // A title without levels takes the full title height, also when other columns have bands.
        if (levels <= 1 || parts.size() <= 1) {
            drawCell(p, title, parts.isEmpty() ? QString() : parts.join(QLatin1Char(' ')), logical, title);
        } else {
            // The band over neighbouring columns with the same first level.
            int left = rect.x();
            int right = rect.right();
            const int vis = visualIndex(logical);
            // Hidden columns are stepped over and don't split a band; the first visible one with
            // another band, or with none, ends it. The loop to the right does the same.
            for (int v = vis - 1; v >= 0; --v) {
                const int l = logicalIndex(v);
                if (isSectionHidden(l))
                    continue;
                const QStringList pp = m->titleParts(l);
                if (pp.size() < 2 || pp.first() != parts.first())
                    break;
                left = sectionViewportPosition(l);
            }
            for (int v = vis + 1; v < count(); ++v) {
                const int l = logicalIndex(v);
                if (isSectionHidden(l))
                    continue;
                const QStringList pp = m->titleParts(l);
                if (pp.size() < 2 || pp.first() != parts.first())
                    break;
                // The right edge is inclusive, hence -1 here and +1 in the width below: sections
                // at 100 to 179 and 180 to 239 give a band from 100 to 239, 140 wide.
                right = sectionViewportPosition(l) + sectionSize(l) - 1;
            }
            const QRect band(left, rect.y(), right - left + 1, lh);
            drawCell(p, band, parts.first(), logical, band.intersected(QRect(rect.x(), rect.y(), rect.width(), lh)));
            // All further levels share this one cell, joined by blanks, so just the first level is
            // ever drawn as a band.
            const QRect lower(rect.x(), rect.y() + lh, rect.width(), title.height() - lh);
            drawCell(p, lower, parts.mid(1).join(QLatin1Char(' ')), logical, lower);
        }
        // 0 draws no marker, 2 a triangle pointing up, any other value one pointing down.
        const int state = m->headerData(logical, Qt::Horizontal, DataSetModel::SortStateRole).toInt();
        if (state != 0) {
            const int order = m->headerData(logical, Qt::Horizontal, DataSetModel::SortOrderRole).toInt();
            const int s = 4;
            const int cx = rect.right() - 8;
            // Centres the marker in the lowest title level, above the filter row. With two levels
            // of 24 pixels that is 35 pixels below the top.
            const int cy = title.bottom() - lh / 2;
            QPolygon tri;
            if (state == 2)
                tri << QPoint(cx - s, cy + s / 2) << QPoint(cx + s, cy + s / 2) << QPoint(cx, cy - s / 2);
            else
                tri << QPoint(cx - s, cy - s / 2) << QPoint(cx + s, cy - s / 2) << QPoint(cx, cy + s / 2);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(palette().color(QPalette::WindowText));
            p->drawPolygon(tri);
            // The position number appears only when several fields sort together; with one it
            // would say nothing.
            if (m->dataSet() && m->dataSet()->sort().size() > 1 && order > 0) {
                QFont f = font();
                f.setPointSizeF(f.pointSizeF() * 0.75);
                p->setFont(f);
                p->setPen(palette().color(QPalette::WindowText));
                p->drawText(QRect(cx - 2 * s - 10, cy - lh / 2, 10, lh), Qt::AlignCenter, QString::number(order));
            }
            p->restore();
        }
    }
};

// Each column at its width, but never narrower than its own title.
void applyColumnWidths(QTableView& view, const QList<GridColumn>& columns)
{
    // The cast is unchecked and relies on the grid's constructor having installed a BandedHeader
    // in this view.
    const auto* header = static_cast<const BandedHeader*>(view.horizontalHeader());
    for (int i = 0; i < columns.size(); ++i) {
        view.setColumnWidth(i, std::max(columns[i].width, header->titleWidth(columns[i].title)));
        view.setColumnHidden(i, !columns[i].visible);
    }
}

// Footer rows aligned with the columns.
class FooterBar : public QWidget {
public:
    FooterBar(QTableView* view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    DataSetModel* dsModel() const { return qobject_cast<DataSetModel*>(m_view->model()); }
    int rowHeight() const { return fontMetrics().height() + 6; }
    QSize sizeHint() const override
    {
        const int rows = dsModel() ? dsModel()->footerRowCount() : 0;
        // Without footer rows the height is 0; otherwise one pixel is added to the rows.
        return QSize(100, rows * rowHeight() + (rows ? 1 : 0));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        DataSetModel* m = dsModel();
        if (!m)
            return;
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        const QFontMetrics metrics(bold);
        QHeaderView* h = m_view->horizontalHeader();
        // The left edge of the table's viewport in the footer's own coordinates: mapped to the
        // common parent first, then less the footer's x. It keeps the cells under their columns
        // whatever frame the view has.
        const int x0 = m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        const int rh = rowHeight();
        p.setClipRect(QRect(x0, 0, m_view->viewport()->width(), height()));
        for (int r = 0; r < m->footerRowCount(); ++r) {
            for (int logical = 0; logical < m->columnCount(); ++logical) {
                if (h->isSectionHidden(logical))
                    continue;
                const QRect cell(x0 + h->sectionViewportPosition(logical), r * rh, h->sectionSize(logical), rh);
                // Only the columns in sight: a sum off screen is not read.
                if (cell.right() < x0 || cell.left() > x0 + m_view->viewport()->width())
                    continue;
                p.setPen(palette().color(QPalette::Mid));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
                const QString text = m->footerText(logical, r);
                if (text.isEmpty())
                    continue;
                const int fi = m->fieldOfColumn(logical);
                // A column without a field has index -1; testing that first keeps the data set
                // from being asked for it.
                const bool numeric = fi >= 0 && m->dataSet()->field(fi).isNumeric();
                p.setPen(palette().color(QPalette::ButtonText));
                // A sum is never cut: its column grows to hold it.
                const int needed = metrics.horizontalAdvance(text) + 8;
                // The margin of 8 is wider than the 6 subtracted for eliding below, so a text of
                // 92 pixels asks for 100 and then has 94, enough to be shown whole. Until the
                // column has grown, this paint shows the shortened text.
                if (needed > cell.width())
                    widen(logical, needed);
                const QString shown = metrics.elidedText(text, Qt::ElideRight, cell.width() - 6);
                p.drawText(
                    cell.adjusted(3, 0, -3, 0), (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, shown);
            }
        }
    }

private:
    // Widens the column after this paint; the next paint shows the whole value.
    void widen(int logical, int width)
    {
        // Queued, because resizing a section while painting would start layout and repaint from
        // inside paintEvent. By the time it runs the header may be gone, the columns fewer or the
        // section already wide enough, so all three are checked; a column only grows this way.
        QMetaObject::invokeMethod(
            this,
            [header = QPointer<QHeaderView>(m_view->horizontalHeader()), logical, width] {
                if (header && logical < header->count() && header->sectionSize(logical) < width)
                    header->resizeSection(logical, width);
            },
            Qt::QueuedConnection);
    }

    QTableView* m_view;
};

} // namespace

class GridTableView : public QTableView {
public:
    explicit GridTableView(DataGrid* grid)
        : QTableView(grid)
        , m_grid(grid)
    {
    }

protected:
    // Passes the move on to the data set when the row changes; going sideways within a row leaves
    // the cursor alone. The test of m_view covers the grid's destructor, which clears that pointer
    // before deleting the view.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        if (m_grid->m_view && current.isValid() && current.row() != previous.row())
            m_grid->onViewRowChanged(current.row());
    }

    // The marks are set before the base class handles the click, because that moves the current
    // cell. A Shift click on row 5 with row 2 current therefore marks 2 to 5; afterwards the start
    // would already be 5. A plain left click drops the marks.
    void mousePressEvent(QMouseEvent* e) override
    {
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (idx.isValid() && m_grid->m_multiSelect && e->button() == Qt::LeftButton) {
            DataSetModel* m = m_grid->m_model;
            if (e->modifiers() & Qt::ControlModifier)
                m->toggleMark(idx.row());
            else if (e->modifiers() & Qt::ShiftModifier)
                m->markRange(currentIndex().isValid() ? currentIndex().row() : idx.row(), idx.row());
            else
                m->clearMarks();
        }
        QTableView::mousePressEvent(e);
    }

    // Select-all marks rows in the grid instead of selecting cells. Enter and Escape are taken
    // over only outside editing, so that an open cell editor keeps its own use of them; Escape
    // then cancels on the data set.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->matches(QKeySequence::SelectAll) && m_grid->m_multiSelect) {
            m_grid->selectAll();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState
            && currentIndex().isValid()) {
            emit m_grid->rowActivated(currentIndex().row());
            return;
        }
        if (e->key() == Qt::Key_Escape && m_grid->m_ds && state() != EditingState) {
            m_grid->m_ds->cancel();
            return;
        }
        QTableView::keyPressEvent(e);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // Vertical scrolling moves neither the filter editors nor the footer cells, so it needs no
        // new layout.
        if (dx != 0)
            m_grid->layoutOverlays();
    }

    // Qt calls this when the view's layout changes, which makes it the place where the overlays
    // follow resizing and relayout.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        m_grid->layoutOverlays();
    }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new GridTableView(this);
    auto* header = new BandedHeader(m_view);
    m_view->setHorizontalHeader(header);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    // The view selects cells (the current one, or a rectangle dragged out);
    // whole rows are marked in the model.
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setItemDelegate(new GridCellDelegate(m_view));
    m_view->setVerticalScrollBar(new GridScrollBar(Qt::Vertical, m_view));
    m_view->setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal, m_view));
    // Child of the header's viewport, so it lies within the header's area below the titles; the
    // header has to be installed before this.
    m_filterRow = new QWidget(header->viewport());
    m_filterRow->hide();
    m_footer = new FooterBar(m_view, this);
    m_footer->hide();
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    // The grid's own empty data set stands in while none is assigned, so m_model is never null and
    // the methods needn't check it.
    m_model = new DataSetModel(&m_emptyDataSet, this);
    m_view->setModel(m_model);
    connect(header, &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    // Stores the width the user dragged in the column description. setDataSet copies explicit
    // columns from the old model, so the width carries over to the next data set. Sections beyond
    // the described columns are ignored.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < m_model->columns().size())
            m_model->column(logical).width = size;
        layoutOverlays();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] { layoutOverlays(); });
    // On an editable cell a double click belongs to the editor, so the row is activated only from
    // cells that can't be edited.
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !(i.flags() & Qt::ItemIsEditable))
            emit rowActivated(i.row());
    });
    setReadOnly(true);
}

DataGrid::~DataGrid()
{
    for (const auto& c : std::as_const(m_dsConnections))
        disconnect(c);
    // The view goes first: closing it must not reach members already gone.
    m_view->horizontalHeader()->disconnect(this);
    m_model->disconnect(this);
    // The pointer is cleared before the delete, because the view's closing can still call back
    // into layoutOverlays and currentChanged, which both test it. Left to Qt, the view would be
    // deleted as a child after the grid's members were gone.
    QTableView* view = std::exchange(m_view, nullptr);
    delete view;
}

QTableView* DataGrid::view() const
{
    return m_view;
}

// Replaces the model and carries over what belongs to the grid: read-only state and explicitly set
// columns. Null is allowed and switches to the empty data set.
void DataGrid::setDataSet(ClientDataSet* dataSet)
{
    for (const auto& c : std::as_const(m_dsConnections))
        disconnect(c);
    m_dsConnections.clear();
    dropValueCache();
    // A copy, since the old model that owns the list is deleted further down.
    const QList<GridColumn> columns = m_model->columns();
    // Columns the window set stay, whether a data set came before them or not.
    const bool explicitColumns = m_explicitColumns && !columns.isEmpty();
    DataSetModel* old = m_model;
    m_ds = dataSet;
    m_model = new DataSetModel(dataSet ? dataSet : &m_emptyDataSet, this);
    m_model->setReadOnly(old->isReadOnly());
    if (explicitColumns)
        m_model->setColumns(columns);
    // The new model is in place before the old one is deleted, so the view never points to a dead
    // model.
    m_view->setModel(m_model);
    if (explicitColumns)
        applyColumnWidths(*m_view, columns);
    delete old;
    connect(m_model, &DataSetModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataSetModel::editRejected, this, &DataGrid::errorOccurred);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        rebuildFilterEditors();
        layoutOverlays();
    });
    if (m_ds) {
        // These connections are remembered because the data set can outlive its use here; the next
        // call or the destructor cuts them. The ones from m_model above need no list, as they end
        // with the model.
        m_dsConnections << connect(m_ds, &ClientDataSet::cursorMoved, this, &DataGrid::onCursorMoved);
        m_dsConnections << connect(m_ds, &ClientDataSet::activeChanged, this, [this] { dropValueCache(); });
        // When the data set is destroyed elsewhere, the grid falls back to its empty one and keeps
        // no dangling pointer.
        m_dsConnections << connect(m_ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
    }
    rebuildFilterEditors();
    layoutOverlays();
    // A data set that is already open sends no signal for its present position, so the view is
    // placed on its row by hand.
    if (m_ds && m_ds->isActive())
        onCursorMoved(m_ds->currentRow());
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    // Tells setDataSet to keep these columns when the data set changes.
    m_explicitColumns = true;
    m_model->setColumns(columns);
    applyColumnWidths(*m_view, columns);
    m_filterTexts.clear();
    rebuildFilterEditors();
    layoutOverlays();
    if (m_ds && m_ds->isActive())
        onCursorMoved(m_ds->currentRow());
}

void DataGrid::setReadOnly(bool on)
{
    // Both sides are set: the model for what may be edited, the view's triggers for which actions
    // open an editor.
    m_model->setReadOnly(on);
    m_view->setEditTriggers(on
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setTitleFilterVisible(bool on)
{
    // Rebuilding sets the header's filter height, which layoutOverlays then uses, so the order
    // matters.
    m_filterVisible = on;
    rebuildFilterEditors();
    layoutOverlays();
}

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    m_footer->updateGeometry();
}

// A name set explicitly wins. Otherwise the first integer field whose name starts with "id_" in
// any case is taken from the open data set, so a text field "id_Name" is passed over; with none
// the result is empty.
QString DataGrid::keyField() const
{
    if (!m_keyField.isEmpty() || !m_ds || !m_ds->isActive())
        return m_keyField;
    for (const FieldInfo& f : m_ds->fields())
        if (f.def.name.startsWith(QLatin1String("id_"), Qt::CaseInsensitive)
            && (f.def.type == FieldType::Integer || f.def.type == FieldType::AutoInc
                || f.def.type == FieldType::SmallInt || f.def.type == FieldType::LargeInt))
            return f.def.name;
    return {};
}

// ---- cursor -----------------------------------------------------------------------

void DataGrid::onCursorMoved(int row)
{
    // While the flag is set, the move came from the grid itself, and following it again would send
    // the two sides round in a circle.
    if (m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        // Keeps the current column, so moving through rows doesn't jump sideways. Without one, the
        // first visible column is taken; the search stops at the last column even if all are
        // hidden.
        int col = m_view->currentIndex().column();
        if (col < 0) {
            col = 0;
            while (col < m_model->columnCount() - 1 && m_view->isColumnHidden(col))
                ++col;
        }
        const QModelIndex idx = m_model->index(row, col);
        if (idx.isValid()) {
            m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
            m_view->scrollTo(idx);
        }
    } else {
        // A row outside the model, such as -1, leaves nothing selected.
        m_view->selectionModel()->clearSelection();
    }
    m_syncing = false;
    emit currentRowChanged(row);
}

// The way from view to data set: row 0 is record 1, hence the +1 below. A row that is already
// current is ignored.
void DataGrid::onViewRowChanged(int row)
{
    if (m_syncing || !m_ds || !m_ds->isActive() || row < 0 || row == m_ds->currentRow())
        return;
    m_syncing = true;
    try {
        m_ds->setRecNo(row + 1);
    } catch (const DataSetError& e) {
        // The flag must be down before onCursorMoved, which would otherwise return at once and
        // leave the view on the row that the data set refused.
        m_syncing = false;
        emit errorOccurred(e.text());
        onCursorMoved(m_ds->currentRow());
        return;
    }
    m_syncing = false;
    // The data set may end up on another row than the one asked for; the view then follows it. In
    // the normal case onCursorMoved was held back by m_syncing, so the signal is sent from here.
    if (m_ds->currentRow() != row)
        onCursorMoved(m_ds->currentRow());
    else
        emit currentRowChanged(row);
}

// Runs fn with the data set standing on each marked row in turn, or once on the current row when
// nothing is marked. A closed or empty data set means no call at all.
void DataGrid::forEachMarkedOrCurrent(const std::function<void()>& fn)
{
    if (!m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return;
    // Taken as a list beforehand, so fn may change the marks without disturbing the loop.
    const QList<Bookmark> marks = markedBookmarks();
    if (marks.isEmpty()) {
        fn();
        return;
    }
    const Bookmark here = m_ds->bookmark();
    m_ds->disableControls();
    struct Restore {
        // A destructor does the clean-up so that it also happens when fn throws. The position is
        // restored only if fn left the data set open, but the controls are enabled in any case, to
        // match disableControls above.
        ClientDataSet* ds;
        Bookmark here;
        ~Restore()
        {
            if (ds->isActive())
                ds->gotoBookmark(here);
            ds->enableControls();
        }
    } restore{m_ds, here};
    // A bookmark that can't be reached any more is passed over, and fn isn't called for it.
    for (Bookmark b : marks)
        if (m_ds->gotoBookmark(b))
            fn();
}

// ---- sorting ----------------------------------------------------------------------

void DataGrid::onHeaderClicked(int logical)
{
    if (!m_titleButtons)
        return;
    sortByColumn(logical, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

// Columns without a field, calculated and lookup fields and byte fields are ignored silently. A
// DataSetError is reported through errorOccurred and doesn't leave this method.
void DataGrid::sortByColumn(int column, bool addToSort)
{
    if (!m_ds || !m_ds->isActive())
        return;
    const int fi = m_model->fieldOfColumn(column);
    if (fi < 0)
        return;
    const FieldInfo& f = m_ds->field(fi);
    if (f.kind == FieldKind::Calculated || f.kind == FieldKind::Lookup || f.def.type == FieldType::Bytes)
        return;
    // Sorting can move the cursor, and following it may scroll the view sideways; the offset is
    // put back at the end, also after an error.
    const int hscroll = m_view->horizontalScrollBar()->value();
    try {
        if (addToSort) {
            // Works on a copy of the present order. With A, B sorted, adding B again only turns
            // its direction and keeps its place, while adding C appends it as the last and weakest
            // key.
            QList<SortField> sort = m_ds->sort();
            bool found = false;
            for (SortField& s : sort)
                if (s.field.compare(f.def.name, Qt::CaseInsensitive) == 0) {
                    s.descending = !s.descending;
                    found = true;
                }
            if (!found)
                sort.append(SortField{f.def.name, false, true});
            m_ds->setSort(sort, QStringLiteral("SortIndexEh"));
        } else {
            m_ds->toggleSort(f.def.name);
        }
    } catch (const DataSetError& e) {
        emit errorOccurred(e.text());
    }
    m_view->horizontalScrollBar()->setValue(hscroll);
    // Sort states are drawn by the header itself, so it has to be repainted.
    m_view->horizontalHeader()->viewport()->update();
}

// ---- title filters ------------------------------------------------------------------

void DataGrid::rebuildFilterEditors()
{
    auto* header = static_cast<BandedHeader*>(m_view->horizontalHeader());
    const int n = m_model->columnCount();
    // The texts are brought to the column count first, because the new editors below read theirs
    // by index.
    while (m_filterTexts.size() < n)
        m_filterTexts.append(QString());
    while (m_filterTexts.size() > n)
        m_filterTexts.removeLast();
    // Editors are remade only when the number of columns changes. Otherwise they stay, so an
    // editor the user is typing in keeps its focus and cursor.
    if (m_filterEdits.size() != n) {
        qDeleteAll(m_filterEdits);
        m_filterEdits.clear();
        const QIcon listIcon = style()->standardIcon(QStyle::SP_ArrowDown); // loaded from files: once
        for (int c = 0; c < n; ++c) {
            auto* edit = new QLineEdit(m_filterRow);
            edit->setText(m_filterTexts[c]);
            edit->setClearButtonEnabled(false);
            QAction* list = edit->addAction(listIcon, QLineEdit::TrailingPosition);
            list->setToolTip(QString::fromUtf8("Список значений"));
            // The editor is the context object, so the connection ends together with it when
            // editors are remade.
            connect(list, &QAction::triggered, edit, [this, c, edit] {
                QMenu menu(edit);
                for (const QString& v : filterValueList(c))
                    menu.addAction(v);
                if (QAction* chosen = menu.exec(edit->mapToGlobal(QPoint(0, edit->height())))) {
                    QString v = chosen->text();
                    v.replace(QLatin1Char('"'), QString());
                    edit->setText(QStringLiteral("=\"%1\"").arg(v));
                }
            });
            // The comparison skips a text that is already stored. The new one is stored before
            // filtering, because applyTitleFilters reads m_filterTexts and not the editors.
            connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& t) {
                if (c < m_filterTexts.size() && m_filterTexts[c] != t) {
                    m_filterTexts[c] = t;
                    applyTitleFilters();
                }
            });
            m_filterEdits.append(edit);
        }
    }
    // The height of an editor while the row is shown, 22 when there are no columns to take it
    // from, and 0 when hidden.
    header->filterHeight
        = m_filterVisible ? (m_filterEdits.isEmpty() ? 22 : m_filterEdits.first()->sizeHint().height()) : 0;
    m_filterRow->setVisible(m_filterVisible);
    header->updateGeometry();
    m_view->updateGeometry();
}

void DataGrid::layoutOverlays()
{
    // Reached from the view's own events too, which can come before the pointer is set in the
    // constructor or after the destructor has cleared it.
    if (!m_view)
        return;
    auto* header = static_cast<BandedHeader*>(m_view->horizontalHeader());
    if (m_filterVisible) {
        const int top = header->titleHeight();
        m_filterRow->setGeometry(0, top, header->viewport()->width(), header->filterHeight);
        for (int c = 0; c < m_filterEdits.size(); ++c) {
            QLineEdit* e = m_filterEdits[c];
            // A hidden column, or one that shows no field, has nothing to filter and gets no
            // editor.
            const bool show = !header->isSectionHidden(c) && m_model->fieldOfColumn(c) >= 0;
            e->setVisible(show);
            if (show)
                e->setGeometry(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->filterHeight);
        }
        const int want = top + header->filterHeight;
        // This runs from within updateGeometries, and a relayout calls that again, so it is queued
        // instead of made directly. Once the header has the wanted height nothing more is posted,
        // which ends the cycle.
        if (header->height() != want)
            QMetaObject::invokeMethod(
                m_view,
                [v = QPointer<QTableView>(m_view)] {
                    if (v)
                        v->doItemsLayout();
                },
                Qt::QueuedConnection);
    }
    if (m_footerVisible) {
        m_footer->updateGeometry();
        m_footer->update();
    }
}

void DataGrid::setColumnFilterText(int column, const QString& text)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    // Makes sure the list of texts has a place for this column before it is written.
    rebuildFilterEditors();
    m_filterTexts[column] = text;
    if (column < m_filterEdits.size() && m_filterEdits[column]->text() != text) {
        // With signals blocked, the editor doesn't start filtering by itself; the call at the end
        // does it, once.
        const QSignalBlocker block(m_filterEdits[column]);
        m_filterEdits[column]->setText(text);
    }
    applyTitleFilters();
}

QString DataGrid::columnFilterText(int column) const
{
    return m_filterTexts.value(column);
}

void DataGrid::clearTitleFilters()
{
    for (int c = 0; c < m_filterTexts.size(); ++c)
        m_filterTexts[c].clear();
    // Blocked for the same reason: clearing ten columns applies the filter once and not ten times.
    for (QLineEdit* e : std::as_const(m_filterEdits)) {
        const QSignalBlocker block(e);
        e->clear();
    }
    applyTitleFilters();
}

namespace {

// Joins the columns' filter texts so that a row must satisfy all of them. except leaves one column
// out, and -1 leaves out none. bad may be null; otherwise it needs a place for each text and
// receives true where the text can't be parsed. For "5", "" and "7" with except 0, just the third
// column counts.
FilterExpr columnsFilter(const DataSetModel* m, const QStringList& texts, int except, QList<bool>* bad)
{
    QList<FilterExpr> parts;
    const ClientDataSet* ds = m->dataSet();
    for (int c = 0; c < texts.size() && c < m->columnCount(); ++c) {
        if (bad)
            (*bad)[c] = false;
        if (c == except || texts[c].trimmed().isEmpty())
            continue;
        const int fi = m->fieldOfColumn(c);
        if (fi < 0)
            continue;
        const auto e = parseTitleFilter(texts[c], ds->field(fi).def, m->columns()[c].multiValued);
        if (!e) {
            // A text that can't be parsed, perhaps because it is half typed, adds no condition,
            // and the other columns go on filtering.
            if (bad)
                (*bad)[c] = true;
            continue;
        }
        parts.append(*e);
    }
    return FilterExpr::allOf(parts);
}

} // namespace

void DataGrid::applyTitleFilters()
{
    if (!m_ds || !m_ds->isActive())
        return;
    QList<bool> bad(m_filterTexts.size(), false);
    const FilterExpr filter = columnsFilter(m_model, m_filterTexts, -1, &bad);
    // Coloured before the filter is handed over, so unreadable texts are marked even if the data
    // set then refuses it.
    for (int c = 0; c < m_filterEdits.size() && c < bad.size(); ++c)
        m_filterEdits[c]->setStyleSheet(bad[c] ? QStringLiteral("color: red") : QString());
    try {
        m_ds->setFilter(filter);
        m_ds->setFiltered(true);
    } catch (const DataSetError& e) {
        emit errorOccurred(e.text());
        return;
    }
    // Sent only after the data set has accepted the filter; the error path returns before it.
    emit titleFiltersApplied();
}

void DataGrid::dropValueCache()
{
    m_valueCache.clear();
}

// Lists the distinct values of a column as the menu offers them, under the filters of the other
// columns. Its own filter is left out, so that the user can change from one value to another.
QStringList DataGrid::filterValueList(int column)
{
    const int fi = m_model->fieldOfColumn(column);
    if (!m_ds || !m_ds->isActive() || fi < 0)
        return {};
    // The cache is good for the unfiltered state alone. As soon as the data set's filter holds
    // rows back, all cached lists are dropped and the list is built anew.
    if (m_ds->filterPassesAll()) {
        const auto it = m_valueCache.constFind(column);
        if (it != m_valueCache.constEnd())
            return *it;
    } else {
        m_valueCache.clear();
    }
    const FilterExpr others = columnsFilter(m_model, m_filterTexts, column, nullptr);
    const RowPredicate pass = others.compile(m_ds->filterFields());
    const FieldInfo& f = m_ds->field(fi);
    const bool multi = m_model->columns()[column].multiValued;
    // The column's format comes first, then the field's, then a default with two decimals for
    // numbers.
    QString format = m_model->columns()[column].displayFormat;
    if (format.isEmpty())
        format = f.displayFormat;
    if (format.isEmpty() && f.isNumeric())
        format = QStringLiteral("### ### ### ### ##0.00");

    // Value and text are kept together, because the list is sorted by the one and shows the other.
    std::vector<std::pair<QVariant, QString>> items;
    m_ds->forEachRow([&](const RecordRef& r) {
        if (!pass(r))
            return;
        const QVariant v = r.value(fi);
        const QString text = f.getText ? f.getText(r, v) : formatValue(v, f.def.type, format).trimmed();
        items.emplace_back(v, text);
    });
    // Ordering by value puts 9 before 10, where the texts would give "10" first.
    std::stable_sort(items.begin(), items.end(),
        [](const auto& a, const auto& b) { return compareValues(a.first, b.first, true) < 0; });

    const int total = int(items.size());
    const QString caption = m_model->columns()[column].title;
    QStringList list;
    QString previous;
    for (int i = 0; i < total; ++i) {
        // Reports after each 50th value and only for more than 100: with 120 values that is at 50
        // and at 100.
        if (m_progress && total > 100 && (i + 1) % 50 == 0)
            m_progress(QString::fromUtf8("Идет формирование списка значений для фильтра %1 %2 из %3...")
                           .arg(caption)
                           .arg(i + 1)
                           .arg(total),
                i + 1, total);
        const QString& text = items[size_t(i)].second;
        if (multi) {
            // A multi-valued field offers its parts singly: "a; b;a" adds a and b once each, and
            // empty parts are dropped.
            for (const QString& part : text.split(QLatin1Char(';'))) {
                const QString t = part.trimmed();
                if (!t.isEmpty() && !list.contains(t))
                    list.append(t);
            }
        } else if (i == 0 || text != previous) {
            // The comparison with the previous text has already spared runs of equal values this
            // search through the list; it catches equal texts that don't stand side by side.
            if (!list.contains(text))
                list.append(text);
        }
        previous = text;
    }
    // The empty text with zeros marks the end of progress, under the same condition as the reports
    // above.
    if (m_progress && total > 100)
        m_progress(QString(), 0, 0);
    // Stored only when no other column restricts the rows, since a list cut down by their filters
    // would be wrong once these are cleared.
    if (others.isTrue())
        m_valueCache.insert(column, list);
    return list;
}

} // namespace qrt::client
