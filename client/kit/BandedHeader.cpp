/*
 * Draws a second row of captions above runs of columns. While bands are visible and some band has
 * a caption, sizeHint() doubles the header's height and paintSection() splits the sections of
 * captioned bands into two halves. Both setters request a new layout as well as a repaint, since
 * either can change that height.
 */
#include "BandedHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace qrt::client {

TBandedHeader::TBandedHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

void TBandedHeader::setBands(const QList<Band>& bands)
{
    m_bands = bands;
    updateGeometry();
    viewport()->update();
}

void TBandedHeader::setBandsVisible(bool on)
{
    m_bandsVisible = on;
    updateGeometry();
    viewport()->update();
}

const TBandedHeader::Band* TBandedHeader::bandOf(int logical) const
{
    // Bands are matched by logical index with both ends included, and the first match wins if
    // ranges overlap. The pointer refers into m_bands, so it must not be kept across setBands().
    for (const Band& b : m_bands)
        if (logical >= b.first && logical <= b.last)
            return &b;
    return nullptr;
}

bool TBandedHeader::hasBandRow() const
{
    if (!m_bandsVisible)
        return false;
    for (const Band& b : m_bands)
        if (!b.caption.isEmpty())
            return true;
    return false;
}

QSize TBandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (hasBandRow())
        s.setHeight(s.height() * 2);
    return s;
}

void TBandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const Band* band = hasBandRow() ? bandOf(logicalIndex) : nullptr;
    if (!band || band->caption.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The lower part takes the remainder, so an odd height leaves no gap: 41 gives 20 above and 21
    // below.
    const int half = rect.height() / 2;
    QRect top(rect.left(), rect.top(), rect.width(), half);
    QRect bottom(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    QHeaderView::paintSection(painter, bottom, logicalIndex);

    // The band's caption over all its shown columns, clipped to this one.
    int left = rect.left();
    int right = rect.right();
    for (int c = band->first; c <= band->last; ++c) {
        if (isSectionHidden(c))
            continue;
        const int x = sectionViewportPosition(c);
        left = std::min(left, x);
        // QRect::right() is the last pixel inside, hence the -1: a column at 100 that is 50 wide
        // ends at 149.
        right = std::max(right, x + sectionSize(c) - 1);
    }
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = top;
    opt.section = logicalIndex;
    opt.text.clear();
    painter->save();
    painter->setClipRect(top);
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // Every section of the band centres the same text in the same full-width rectangle, and its
    // clip keeps only its own slice, so the slices join into one caption.
    painter->drawText(QRect(left, top.top(), right - left + 1, top.height()), Qt::AlignCenter, band->caption);
    painter->restore();
}

} // namespace qrt::client
