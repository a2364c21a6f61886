#pragma once

// Draws the cells of the client's grids: a plain text straight with the
// painter from laid-out texts kept between paints (elided where it does not
// fit), exactly where the style's item drawing puts it; Booleans as centred
// check boxes; anything else (selected or current cells, several lines,
// other styles) through the style's item drawing.

#include <QStyledItemDelegate>

namespace qrt::client {

class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // A number's editor takes "." and "," alike as its locale's decimal
    // separator (the view puts the delegate's filter on its editors).
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether a style's item drawing is the one the plain path reproduces.
    static bool drawsPlainTexts(const QStyle* style);
    // Laid-out texts kept for all grids (each about a kilobyte at most).
    static int keptTextCount();
    static constexpr int kKeptTextLimit = 4096;
};

} // namespace qrt::client
