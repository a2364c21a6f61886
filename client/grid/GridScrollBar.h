#pragma once

// The grids' scroll bar: keeps its last drawing and shows it again while its
// look stays (size, handle, state, palette, style), so a grid repainted
// after a filter or a sort does not draw it anew; under the mouse, or drawn
// by another style than the common one, it draws as any scroll bar.

#include <QPixmap>
#include <QRect>
#include <QScrollBar>

namespace qrt::client {

class GridScrollBar : public QScrollBar {
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        const QStyle* style = nullptr;
        QSize size;
        qreal ratio = 0;
        int state = 0;
        QRect handle;
        qint64 palette = 0;
        int direction = 0;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look m_look;
    QPixmap m_drawn;
};

} // namespace qrt::client
