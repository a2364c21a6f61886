/*
 * Draws grid cells and turns clicks and keys into check box toggles. Painting first tries a short
 * path: a cell with nothing special about its state, font, alignment or text gets its panel from
 * the style and its text from a cache of laid-out texts shared by all delegates. Cells that fail a
 * test on that path go to QStyledItemDelegate, or are drawn here as a centred check box. The tests
 * finish before any drawing starts, so falling back never paints over a half-drawn cell. An event
 * filter also adapts the decimal key typed into spin box editors.
 */
#include "GridCellDelegate.h"

#include "DataSetModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

#include <cstring>
#include <optional>
#include <utility>

namespace qrt::client {

namespace {

// A model without our cells: a check box is a check state without a text.
bool isCheck(const QModelIndex& index)
{
    // An item with both a check state and a text fails this test and keeps the base delegate's
    // drawing and event handling.
    return index.data(Qt::CheckStateRole).isValid() && !index.data(Qt::DisplayRole).isValid();
}

// ---- laid-out texts ---------------------------------------------------------------

struct TextKey {
    QString text;
    QFont font;
    bool operator==(const TextKey& o) const { return text == o.text && font == o.font; }
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    // Hashes the same two members that operator== compares, so equal keys get equal hashes.
    return qHashMulti(seed, key.text, key.font);
}

// A text laid out once in one font, its advance, and the last elided form asked.
struct KeptText {
    QStaticText whole;
    qreal advance = 0;
    int elidedWidth = -1;
    // drawPlainText asks for an elided form only in modes other than ElideNone, so this start
    // value forces the first request to lay one out, even for a room width of -1.
    Qt::TextElideMode elideMode = Qt::ElideNone;
    QStaticText elided;
    qreal elidedAdvance = 0;
};

// Painting happens in the GUI thread only. The texts hold fonts: they go
// with the application, before the fonts do.
QHash<TextKey, KeptText>& keptTexts()
{
    static QHash<TextKey, KeptText> texts;
    // The static makes the registration happen once. The routine calls keptTexts() again only when
    // the application ends, long after this initialisation is complete.
    static const bool released = [] {
        qAddPostRoutine([] { keptTexts().clear(); });
        return true;
    }();
    Q_UNUSED(released);
    return texts;
}

QStaticText laidOut(const QString& text, const QFont& font)
{
    QStaticText st(text);
    // Without this a cell text that looks like markup would be drawn as rich text.
    st.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::ManualWrap);
    st.setTextOption(option);
    // Lays the text out now for this font. Drawing with another font on the painter would make Qt
    // lay it out again, which is why drawPlainText sets the same one.
    st.prepare(QTransform(), font);
    return st;
}

// Finds or creates the entry for a text in a font. The reference points into the hash, so use it
// before the next call, which may clear or regrow the table.
KeptText& keptText(const QString& text, const QFont& font)
{
    auto& texts = keptTexts();
    TextKey key{text, font};
    auto it = texts.find(key);
    if (it != texts.end())
        return *it;
    // A full cache is emptied as a whole instead of tracking the age of entries; the texts still
    // on screen are laid out again as they are painted.
    if (texts.size() >= GridCellDelegate::kKeptTextLimit)
        texts.clear();
    KeptText kept;
    kept.whole = laidOut(text, font);
    kept.advance = QFontMetricsF(font).horizontalAdvance(text);
    return *texts.insert(std::move(key), std::move(kept));
}

// Half a distance as the text layout halves it (in 64ths of a pixel, truncated).
qreal halfLikeLayout(qreal distance)
{
    // For example 5.05 becomes 323 units, halved to 161, giving 2.515625 and not 2.525.
    return qreal(qint64(std::lround(distance * 64)) / 2) / 64;
}

// ---- plain cells ----------------------------------------------------------------------

bool plainText(const QString& text)
{
    // An empty text is plain: paintPlain then draws only the panel.
    if (text.isEmpty())
        return true;
    // Only the last character counts here; spaces at the start or inside a text keep it plain.
    if (text.back().isSpace())
        return false;
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// Lines through, under or over a text are drawn by the text layout alone.
bool plainFont(const QFont& font)
{
    return !(font.strikeOut() || font.underline() || font.overline());
}

// Decides whether the short path may draw the cell. One busy state is enough to refuse it, and the
// alignment must equal one of the listed values, so a justified cell is refused. No horizontal
// alignment counts as left. Both fonts are tested because the cell's font inherits from the
// option's whatever it doesn't set itself.
bool plainCell(const QStyleOptionViewItem& option, const CellView& cell)
{
    constexpr auto busy = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    const Qt::Alignment horizontal = cell.alignment & Qt::AlignHorizontal_Mask;
    return !(option.state & busy) && option.direction == Qt::LeftToRight
        && (horizontal == Qt::Alignment() || horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight
            || horizontal == Qt::AlignHCenter)
        && plainFont(option.font) && (!cell.style.font || plainFont(*cell.style.font)) && plainText(cell.text);
}

// The option the style's item drawing would get from the cell's roles.
QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option, const QModelIndex& index, const CellView& cell)
{
    // Works on a copy, so the caller can still hand the untouched option to the base delegate if
    // the short path declines.
    QStyleOptionViewItem opt = option;
    opt.index = index;
    if (cell.style.font) {
        // Attributes set in the cell's font win and the rest come from the option's font; the
        // metrics have to follow the merged font.
        opt.font = cell.style.font->resolve(opt.font);
        opt.fontMetrics = QFontMetrics(opt.font);
    }
    opt.displayAlignment = cell.alignment;
    if (cell.style.foreground.isValid())
        opt.palette.setBrush(QPalette::Text, cell.style.foreground);
    if (cell.style.background.isValid())
        opt.backgroundBrush = cell.style.background;
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.text = cell.text;
    return opt;
}

// The text where the style's item drawing puts it: inside the focus margins,
// elided when wider than the room, aligned by the whole pixel height of a line.
void drawPlainText(QPainter* p, const QStyleOptionViewItem& opt, const QStyle* style)
{
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    // With a focus margin of 2 the text keeps 3 pixels on each side, so a cell 100 wide leaves
    // room for 94.
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    KeptText& kept = keptText(opt.text, opt.font);
    const QStaticText* shown = &kept.whole;
    qreal advance = kept.advance;
    if (opt.textElideMode != Qt::ElideNone && advance > room.width()) {
        // One elided form is kept per text and font. The same text in columns of different widths
        // replaces it each time.
        if (kept.elidedWidth != room.width() || kept.elideMode != opt.textElideMode) {
            const QString elided = QFontMetrics(opt.font).elidedText(opt.text, opt.textElideMode, room.width());
            kept.elided = laidOut(elided, opt.font);
            kept.elidedAdvance = QFontMetricsF(opt.font).horizontalAdvance(elided);
            kept.elidedWidth = room.width();
            kept.elideMode = opt.textElideMode;
        }
        shown = &kept.elided;
        advance = kept.elidedAdvance;
    }
    qreal x = room.x();
    // With neither flag set the text stays at the left edge. In a room of 94, an advance of 40.5
    // shifts right-aligned text by 53.5.
    if (opt.displayAlignment & Qt::AlignRight)
        x += room.width() - advance;
    else if (opt.displayAlignment & Qt::AlignHCenter)
        x += halfLikeLayout(room.width() - advance);
    // Whole pixels keep the integer halving below exact to the style's: a line of 16 in a room of
    // 21 starts 2 pixels down.
    const int height = qRound(QFontMetricsF(opt.font).height());
    int y = room.y();
    if (opt.displayAlignment & Qt::AlignBottom)
        y += room.height() - height;
    else if (opt.displayAlignment & Qt::AlignVCenter)
        y += (room.height() - height) / 2;
    p->setFont(opt.font);
    // The point is the top left corner of the text, not its baseline.
    p->drawStaticText(QPointF(x, y), *shown);
}

// A wrapping cell draws as a plain one while its text fits on one line.
bool fitsUnwrapped(const QStyleOptionViewItem& opt, const QStyle* style)
{
    if (!(opt.features & QStyleOptionViewItem::WrapText) || opt.text.isEmpty())
        return true;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    // The same room as drawPlainText uses, so a text accepted here is not elided there.
    return keptText(opt.text, opt.font).advance <= opt.rect.width() - 2 * margin;
}

// Draws the cell as the style's item drawing would, or answers false.
bool paintPlain(QPainter* p, const QStyleOptionViewItem& opt, const QStyle* style)
{
    // Must come before any drawing, since false tells the caller to paint the cell another way.
    if (!fitsUnwrapped(opt, style))
        return false;
    p->save();
    p->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, opt.widget);
    if (!opt.text.isEmpty()) {
        // Disabled wins over the window's activity; an enabled cell in an inactive window takes
        // the inactive colours.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        p->setPen(opt.palette.color(group, QPalette::Text));
        drawPlainText(p, opt, style);
    }
    p->restore();
    return true;
}

// Any other model: the roles the style's item drawing reads, when they hold
// nothing the plain path leaves out (a decoration, a check state, a value the
// delegate would format, a brush that is not one colour).
std::optional<CellView> roleCellView(const QModelIndex& index, const QStyleOptionViewItem& option)
{
    const QVariant display = index.data(Qt::DisplayRole);
    // Numbers, dates and other types are left to the base delegate, which formats them by locale.
    // An invalid value passes and gives an empty text.
    if (display.isValid() && display.typeId() != QMetaType::QString)
        return std::nullopt;
    if (index.data(Qt::DecorationRole).isValid() || index.data(Qt::CheckStateRole).isValid())
        return std::nullopt;
    CellView cell;
    cell.text = display.toString();
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    cell.alignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : option.displayAlignment;
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        cell.style.font = qvariant_cast<QFont>(font);
    // Pairs each role with the colour it fills; a role without a value leaves that colour invalid,
    // meaning the default.
    for (const auto& [role, colour] : {std::pair{int(Qt::ForegroundRole), &cell.style.foreground},
             std::pair{int(Qt::BackgroundRole), &cell.style.background}}) {
        const QVariant v = index.data(role);
        if (!v.isValid())
            continue;
        if (v.typeId() == QMetaType::QColor) {
            *colour = qvariant_cast<QColor>(v);
            continue;
        }
        if (v.typeId() != QMetaType::QBrush)
            return std::nullopt;
        const QBrush brush = qvariant_cast<QBrush>(v);
        if (brush.style() != Qt::SolidPattern)
            return std::nullopt;
        *colour = brush.color();
    }
    return cell;
}

} // namespace

bool GridCellDelegate::drawsPlainTexts(const QStyle* style)
{
    // Their item drawing is the common one; a style sheet, a proxy or any
    // other style may draw items its own way.
    const char* name = style ? style->metaObject()->className() : "";
    // The names must match exactly, so a subclass with its own meta-object is refused, as is a
    // null style through the empty name.
    return std::strcmp(name, "QFusionStyle") == 0 || std::strcmp(name, "QWindowsStyle") == 0;
}

int GridCellDelegate::keptTextCount()
{
    return int(keptTexts().size());
}

// Reads a DataSetModel cell in one cellView() call and other models role by role. A proxy over a
// DataSetModel takes the second way, because the cast looks at the index's own model.
void GridCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    bool check = false;
    if (const auto* model = qobject_cast<const DataSetModel*>(index.model())) {
        const CellView cell = model->cellView(index);
        if (!cell.checkBox && drawsPlainTexts(style) && plainCell(option, cell)
            && paintPlain(p, cellOption(option, index, cell), style))
            return;
        check = cell.checkBox;
    } else if (drawsPlainTexts(style)) {
        const std::optional<CellView> cell = roleCellView(index, option);
        if (cell && plainCell(option, *cell) && paintPlain(p, cellOption(option, index, *cell), style))
            return;
        check = isCheck(index);
    } else {
        check = isCheck(index);
    }
    if (!check) {
        QStyledItemDelegate::paint(p, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Text and indicator are removed so that the style draws only the background, selection and
    // focus; the box is then drawn separately in the middle.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
    QStyleOptionViewItem box = opt;
    const int side = 15;
    // In a cell from x 0 to 99 the centre is 49, so the box covers 42 to 56.
    box.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
    box.state &= ~(QStyle::State_On | QStyle::State_Off);
    // Both flags were cleared first, so exactly one is set; a partially checked value shows as
    // off.
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, opt.widget);
}

bool GridCellDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!isCheck(index) || !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The release must fall inside the cell, so dragging off it before letting go leaves the
        // value alone.
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // Reported as handled, so the double click does not go on to open an editor.
        return true;
    }
    if (!toggle)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The result is the model's answer: a refused change is reported as an unhandled event. Any
    // state other than checked becomes checked.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool GridCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QDoubleSpinBox*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString separator = static_cast<QWidget*>(watched)->locale().decimalPoint();
        // With a decimal comma, a typed "." is replaced by ","; a key that already gives the
        // separator passes through.
        if ((key->text() == u"." || key->text() == u",") && key->text() != separator) {
            // The replacement passes through this filter again, but its text now equals the
            // separator, so it is not replaced a second time.
            QKeyEvent typed(
                QEvent::KeyPress, separator == u"," ? Qt::Key_Comma : Qt::Key_Period, key->modifiers(), separator);
            QCoreApplication::sendEvent(watched, &typed);
            // Swallows the original key, otherwise the spin box would receive both.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace qrt::client
