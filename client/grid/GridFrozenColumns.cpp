/*
 * Lays a second table over the left edge of a grid's view, repeating the grid's first visible
 * columns while the rest scroll beneath it. Both tables share one model and one selection, and the
 * connections made in the constructor carry scrolling, clicks, menu requests and title resizes
 * between them. Signals of the grid's header and events of its view lead to layout(), which
 * attaches the current model, picks and sizes the columns, then places, shows or hides the
 * overlay. Those changes can raise further signals, so a flag keeps layout() from running inside
 * itself.
 */
#include "GridFrozenColumns.h"

#include "DataGrid.h"
#include "GridCellDelegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace qrt::client {

namespace {

// The overlay's titles: a band and its column's title on two lines, the
// title's colour and the sort marker as the grid shows them.
class FrozenHeader : public QHeaderView {
public:
    explicit FrozenHeader(QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        opt.text.replace(QLatin1Char('|'), QLatin1Char('\n'));
        opt.textAlignment = Qt::AlignCenter;
        if (const QVariant color = model()->headerData(logical, Qt::Horizontal, Qt::ForegroundRole); color.isValid())
            opt.palette.setColor(QPalette::ButtonText, color.value<QColor>());
        // State 2 draws SortUp and 1 SortDown; an invalid value reads as 0 and draws no marker.
        const int sort = model()->headerData(logical, Qt::Horizontal, DataSetModel::SortStateRole).toInt();
        opt.sortIndicator = sort == 2 ? QStyleOptionHeader::SortUp
            : sort == 1               ? QStyleOptionHeader::SortDown
                                      : QStyleOptionHeader::None;
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
    }
};

} // namespace

GridFrozenColumns::GridFrozenColumns(DataGrid* grid)
    : QObject(grid)
    , m_grid(grid)
{
    QTableView* main = grid->view();
    auto* overlay = new QTableView(main);
    m_overlay = overlay;
    overlay->setObjectName(QStringLiteral("frozenColumns"));
    auto* header = new FrozenHeader(overlay);
    overlay->setHorizontalHeader(header);
    overlay->verticalHeader()->hide();
    overlay->verticalHeader()->setDefaultSectionSize(main->verticalHeader()->defaultSectionSize());
    overlay->setSelectionBehavior(main->selectionBehavior());
    overlay->setSelectionMode(main->selectionMode());
    overlay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    overlay->setWordWrap(false);
    overlay->setTextElideMode(Qt::ElideRight);
    overlay->setItemDelegate(new GridCellDelegate(overlay)); // drawn as the grid draws them
    overlay->setFocusPolicy(Qt::NoFocus);
    overlay->setFrameShape(QFrame::NoFrame);
    overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden bar still holds a scroll value, which the connections below keep equal to the
    // grid's.
    overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overlay->setContextMenuPolicy(Qt::CustomContextMenu);
    overlay->hide();

    // With a shared model the logical index means the same column in both headers, so the grid can
    // sort by it directly.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_grid)
            m_grid->sortByColumn(logical, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    // A frozen title resized by the user resizes the grid's column (hiding a
    // column in the overlay resizes it to 0 there and is no such thing).
    connect(header, &QHeaderView::sectionResized, this, [this, header](int logical, int, int size) {
        // The width comparison ends the exchange: when layout() copies a width from the grid, the
        // overlay signals here with a size the grid already has.
        QTableView* main = m_grid ? m_grid->view() : nullptr;
        if (main && size > 0 && !header->isSectionHidden(logical) && main->columnWidth(logical) != size)
            main->setColumnWidth(logical, size);
    });
    // The two bars drive each other; setValue() signals nothing for an unchanged value, so the
    // exchange stops by itself.
    connect(main->verticalScrollBar(), &QScrollBar::valueChanged, overlay->verticalScrollBar(), &QScrollBar::setValue);
    connect(overlay->verticalScrollBar(), &QScrollBar::valueChanged, main->verticalScrollBar(), &QScrollBar::setValue);
    // The index belongs to the shared model, so whoever listens to the grid's view can use it as
    // if the click had landed there.
    connect(overlay, &QAbstractItemView::clicked, main, &QAbstractItemView::clicked);
    connect(overlay, &QAbstractItemView::doubleClicked, main, &QAbstractItemView::doubleClicked);
    connect(overlay, &QWidget::customContextMenuRequested, this, [this, overlay](const QPoint& pos) {
        // The two viewports have different origins, so the position is translated by way of the
        // screen.
        if (QTableView* main = m_grid ? m_grid->view() : nullptr)
            emit main->customContextMenuRequested(
                main->viewport()->mapFromGlobal(overlay->viewport()->mapToGlobal(pos)));
    });
    connect(main->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { layout(); });
    connect(main->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { layout(); });
    connect(main->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { layout(); });
    main->installEventFilter(this);
    main->viewport()->installEventFilter(this);
}

QTableView* GridFrozenColumns::view() const
{
    return m_overlay;
}

void GridFrozenColumns::setCount(int count)
{
    // A negative count becomes 0, for which layout() hides the overlay.
    m_count = std::max(count, 0);
    layout();
}

bool GridFrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    // A new model (another data set), a resize or shown columns come before a paint.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Paint || event->type() == QEvent::Show)
        layout();
    return QObject::eventFilter(watched, event);
}

// The overlay follows the grid's model and selection, which a new data set replaces.
void GridFrozenColumns::attach()
{
    QTableView* main = m_grid->view();
    if (m_overlay->model() != main->model())
        m_overlay->setModel(main->model());
    // setModel() gives the overlay a selection model of its own, so the shared one has to be set
    // after it.
    if (m_overlay->selectionModel() != main->selectionModel())
        m_overlay->setSelectionModel(main->selectionModel());
}

void GridFrozenColumns::layout()
{
    QTableView* main = m_grid ? m_grid->view() : nullptr;
    if (!main || !m_overlay || m_laying)
        return;
    m_laying = true;
    // Attaching comes before the headers are compared, because the overlay's header has no
    // sections until it has the model.
    if (m_count > 0)
        attach();
    const QHeaderView* titles = main->horizontalHeader();
    QHeaderView* own = m_overlay->horizontalHeader();
    // The first visible columns in the grid's order, at their widths.
    int width = 0;
    int shown = 0;
    // While the section counts differ nothing is frozen, and the overlay is hidden below.
    if (m_count > 0 && own->count() == titles->count()) {
        for (int v = 0; v < titles->count(); ++v) {
            const int logical = titles->logicalIndex(v);
            const bool frozen = shown < m_count && !titles->isSectionHidden(logical);
            if (frozen) {
                // Going left to right, places before "shown" are already settled. With a count of
                // 2 and the columns A, B (hidden), C, D, A goes to place 0, C to place 1, and B
                // and D are hidden in the overlay.
                own->moveSection(own->visualIndex(logical), shown);
                m_overlay->setColumnWidth(logical, titles->sectionSize(logical));
                width += titles->sectionSize(logical);
                ++shown;
            }
            m_overlay->setColumnHidden(logical, !frozen);
        }
    }
    // Frozen across the whole view nothing would scroll: the overlay steps aside.
    const bool fits = shown > 0 && width < main->viewport()->width();
    bool moved = false;
    if (fits) {
        const int frame = main->frameWidth();
        if (own->height() != titles->height())
            own->setFixedHeight(titles->height());
        // The overlay is a child of the view, not of its viewport, so it starts inside the frame
        // and spans the titles as well as the rows.
        const QRect place(frame, frame, width, titles->height() + main->viewport()->height());
        moved = m_overlay->geometry() != place;
        if (moved)
            m_overlay->setGeometry(place);
        m_overlay->verticalScrollBar()->setValue(main->verticalScrollBar()->value());
    }
    // isVisibleTo() tells whether the overlay would show along with the view, so the comparison
    // also holds while the window is not yet on screen.
    if (m_overlay->isVisibleTo(main) != fits) {
        m_overlay->setVisible(fits);
        moved = fits;
    }
    // layout() runs on every paint of the view, so raising is left to the times the overlay was
    // placed anew or has just appeared.
    if (moved)
        m_overlay->raise();
    m_laying = false;
}

} // namespace qrt::client
