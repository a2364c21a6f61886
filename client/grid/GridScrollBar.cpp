/*
 * Paints a scroll bar from a stored pixmap while nothing that affects its look has changed, and
 * otherwise draws it anew. The stored Look is compared with one built at each idle paint, and a
 * difference renews both the pixmap and the Look.
 */
#include "GridScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cstring>

namespace qrt::client {

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void GridScrollBar::paintEvent(QPaintEvent* event)
{
    // Pressed or hovered parts are drawn from the scroll bar's own state; a
    // style other than the common one may draw patterns tied to the widget.
    const bool idle = !underMouse() && !isSliderDown() && QGuiApplication::mouseButtons() == Qt::NoButton;
    if (!idle || std::strcmp(style()->metaObject()->className(), "QFusionStyle") != 0) {
        // Dropping the pixmap makes the next idle paint draw afresh.
        m_drawn = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const Look look{style(), size(), devicePixelRatioF(), int(opt.state),
        style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this), opt.palette.cacheKey(),
        int(opt.direction), opt.sliderValue == opt.minimum, opt.sliderValue == opt.maximum};
    if (m_drawn.isNull() || !(look == m_look)) {
        // The pixmap is sized in device pixels: a bar of 12 by 200 at a ratio of 1.5 needs 18 by
        // 300.
        m_drawn = QPixmap(size() * look.ratio);
        m_drawn.setDevicePixelRatio(look.ratio);
        m_drawn.fill(Qt::transparent);
        QPainter p(&m_drawn);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        m_look = look;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_drawn);
}

} // namespace qrt::client
