/*
 * Paints a bold sign centred on a transparent 16-pixel square, in the given colour or in white on
 * a filled tile.
 */
#include "SignIcon.h"

#include <QPainter>
#include <QPixmap>

namespace qrt::client {

QIcon SignIcon(QRgb colour, const QString& sign, bool tile)
{
    constexpr int kSide = 16;
    QPixmap pm(kSide, kSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(tile ? 11 : 14);
    f.setBold(true);
    p.setFont(f);
    if (tile) {
        p.setBrush(QColor::fromRgb(colour));
        // Without a pen the tile gets no outline; text is drawn with the pen, so it is set again
        // afterwards.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, kSide, kSide), 3, 3);
        p.setPen(Qt::white);
    } else {
        p.setPen(QColor::fromRgb(colour));
    }
    p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, sign);
    return QIcon(pm);
}

} // namespace qrt::client
