/*
 * Compares a grid's own cell delegate with Qt's QStyledItemDelegate by painting the same cell into
 * two images and requiring them to be equal. A table view that is never shown supplies the style
 * option, the sample data and columns supply cells of different kinds, and each test loops over
 * sizes and states. The delegate also keeps the texts it has laid out in a store whose count is
 * static, so the tests measure that count as growth from a value read beforehand and never as an
 * absolute number.
 */
#include "GridCellDelegate.h"
#include "DataSetModel.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using namespace qrt;
using namespace qrt::client;

namespace {

// The option a table view gives its delegate.
class OptionView : public QTableView {
public:
    // Starts from the view's own font, palette, wrap and elide settings, which initViewItemOption
    // fills in and which is protected, hence the subclass. The view is neither shown nor focused,
    // so Enabled and Active are set by hand; without them the cells would be painted in their
    // inactive colours.
    QStyleOptionViewItem cellOption(const QRect& rect, QStyle::State extra) const
    {
        QStyleOptionViewItem opt;
        initViewItemOption(&opt);
        opt.rect = rect;
        opt.state |= QStyle::State_Enabled | QStyle::State_Active | extra;
        return opt;
    }
};

// Both delegates go through this one function, so a difference between two results can come only
// from their paint methods.
QImage drawn(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Without the fill, pixels a delegate leaves untouched
    // would differ at random between two images.
    image.fill(Qt::white);
    QPainter p(&image);
    // The image is only as large as the cell, while the delegate paints at the option's rect. A
    // cell at (7, 5) is shifted by (-7, -5), so its corner lands on pixel (0, 0).
    p.translate(-option.rect.topLeft());
    delegate.paint(&p, option, index);
    return image;
}

// Values stand in the order of the fields: name, sum, Ok, Disabled. Row 1 has the name too long
// for narrow cells and a negative sum, row 2 is the only one with Disabled true, row 3 has nulls,
// and row 4 is the one the first test colours through its hook.
DataPacket rows()
{
    DataPacket p;
    p.fields = {*FieldDef::fromNotation(u"Name S80"), *FieldDef::fromNotation(u"Summ BCD19.2"),
        *FieldDef::fromNotation(u"Ok B"), *FieldDef::fromNotation(u"Disabled B")};
    p.rows = {
        {QStringLiteral("Короткое"), decimalValue(*Decimal::fromString(u"1234.5")), true, false},
        {QStringLiteral("Очень длинное наименование контрагента, которое не помещается"),
            decimalValue(*Decimal::fromString(u"-98765432.1")), false, false},
        {QStringLiteral("Заблокированная строка"), decimalValue(*Decimal::fromString(u"0.01")), false, true},
        {QString(), nullValue(), nullValue(), false},
        {QStringLiteral("Жирная красная"), decimalValue(*Decimal::fromString(u"5")), true, false},
    };
    return p;
}

// Two fields give four columns, so the same text is drawn under different alignments: columns 0
// and 2 show Name, 1 and 3 show Summ. Column 3 has no display format, unlike column 1. The tests
// address these columns by position, so the order matters.
QList<GridColumn> columns()
{
    GridColumn name;
    name.field = QStringLiteral("Name");
    GridColumn sum;
    sum.field = QStringLiteral("Summ");
    sum.displayFormat = QStringLiteral("### ### ##0.00");
    GridColumn centred;
    centred.field = QStringLiteral("Name");
    centred.alignment = Qt::AlignCenter;
    GridColumn bottom;
    bottom.field = QStringLiteral("Summ");
    bottom.alignment = Qt::AlignLeft | Qt::AlignBottom;
    return {name, sum, centred, bottom};
}

} // namespace

// What the user sees of a cell is the style's item drawing, pixel for pixel:
// texts fitting or elided, left, right, centred and bottom, bold, coloured,
// struck through, on a marked background, in cells of even and odd heights;
// selected and current cells go through the style itself.
TEST(GridCellDelegate, DrawsEveryCellAsTheStyleDoes)
{
    ClientDataSet ds;
    ds.open(rows());
    DataSetModel model(&ds);
    model.setColumns(columns());
    model.setMarked(0, true);
    model.setCellStyleHook([](const CellInfo& c, CellStyle& st) {
        // Rows count from zero, so this is the last of the five rows. The others keep the style
        // the model gives them.
        if (c.row == 4) {
            QFont bold;
            bold.setBold(true);
            st.font = bold;
            st.foreground = Qt::red;
        }
    });
    for (const char* name : {"Fusion", "Windows"}) {
        SCOPED_TRACE(name);
        // A view does not take ownership of its style. The pointer is declared before the view, so
        // the view is destroyed first and never holds a dead style.
        const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(name)));
        ASSERT_TRUE(style);
        // The image comparison alone would not tell whether a style qualifies for the plain text
        // drawing, so that is required first.
        ASSERT_TRUE(GridCellDelegate::drawsPlainTexts(style.get()));
        OptionView view;
        view.setStyle(style.get());
        view.setModel(&model);
        view.setWordWrap(false);
        view.setTextElideMode(Qt::ElideRight);
        GridCellDelegate ours;
        QStyledItemDelegate theStyles;
        const QList<QStyle::State> states{
            QStyle::State_None, QStyle::State_Selected, QStyle::State_Selected | QStyle::State_HasFocus};
        // With five rows, four columns and three states, the four sizes make 240 comparisons for
        // each style. Heights 21 and 25 are odd, where centring can leave half a pixel that has to
        // be rounded the same way as in the style.
        for (const QSize size : {QSize(90, 20), QSize(160, 21), QSize(61, 25), QSize(400, 22)})
            for (int row = 0; row < model.rowCount(); ++row)
                for (int column = 0; column < model.columnCount(); ++column)
                    for (const QStyle::State extra : states) {
                        const QModelIndex index = model.index(row, column);
                        // The cell does not start at (0, 0), so a delegate that ignored the origin
                        // of the rect would be caught.
                        const QStyleOptionViewItem option = view.cellOption(QRect(QPoint(7, 5), size), extra);
                        SCOPED_TRACE(QStringLiteral("%1x%2, row %3, column %4, state %5")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(row)
                                         .arg(column)
                                         .arg(int(extra))
                                         .toStdString());
                        // QImage's comparison looks at the pixels and not at object identity.
                        // EXPECT_TRUE gives only a yes or no, so the trace above is what
                        // identifies the failing cell.
                        EXPECT_TRUE(drawn(ours, option, index) == drawn(theStyles, option, index));
                    }
    }
}

// Report grids keep their cells in a model of their own: texts, alignments,
// bold fonts and row colours come through the roles, and wrapping cells whose
// texts fit look as the style draws them too.
TEST(GridCellDelegate, DrawsCellsOfAnyModelAsTheStyleDoes)
{
    QStandardItemModel model(1, 6);
    const QStringList texts{QStringLiteral("Короткое"), QStringLiteral("1 234,50"),
        QStringLiteral("Очень длинное наименование контрагента, которое не помещается"), QString(),
        QStringLiteral("Итого"), QStringLiteral("две\nстроки")};
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QStandardItem(texts[column]);
        if (column == 1)
            item->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        // Column 4 carries its bold font and centring as item roles, where the first test used a
        // hook and column settings.
        if (column == 4) {
            QFont bold;
            bold.setBold(true);
            item->setData(bold, Qt::FontRole);
            item->setData(int(Qt::AlignHCenter | Qt::AlignVCenter), Qt::TextAlignmentRole);
        }
        // Odd columns are grey and even ones white, so a background set through the role is
        // painted in both kinds.
        item->setData(QBrush(column % 2 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white)), Qt::BackgroundRole);
        if (column == 2)
            item->setData(QBrush(Qt::darkBlue), Qt::ForegroundRole);
        // The model takes ownership of the item here, which is why nothing deletes it.
        model.setItem(0, column, item);
    }
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const bool wrap : {false, true}) {
        SCOPED_TRACE(wrap ? "wrapping" : "eliding");
        OptionView view;
        view.setStyle(style.get());
        view.setModel(&model);
        view.setWordWrap(wrap);
        view.setTextElideMode(Qt::ElideRight);
        GridCellDelegate ours;
        QStyledItemDelegate theStyles;
        // The 40 pixel height is there for the text with a line break in column 5, which needs
        // room for two lines.
        for (const QSize size : {QSize(90, 20), QSize(61, 25), QSize(400, 22), QSize(400, 40)})
            for (int column = 0; column < model.columnCount(); ++column)
                for (const QStyle::State extra : {QStyle::State_None, QStyle::State_Selected}) {
                    const QModelIndex index = model.index(0, column);
                    const QStyleOptionViewItem option = view.cellOption(QRect(QPoint(3, 2), size), extra);
                    SCOPED_TRACE(QStringLiteral("%1x%2, column %3, state %4")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(column)
                                     .arg(int(extra))
                                     .toStdString());
                    EXPECT_TRUE(drawn(ours, option, index) == drawn(theStyles, option, index));
                }
    }
    // ... and on the quick road: the text is laid out and kept.
    model.item(0, 0)->setText(QStringLiteral("Текст, ещё не нарисованный"));
    OptionView view;
    view.setStyle(style.get());
    view.setModel(&model);
    GridCellDelegate ours;
    // The count already includes whatever was drawn earlier in this process. The text has just
    // been replaced by one not drawn above, so exactly one new entry is due. This view also keeps
    // word wrap on, which is QTableView's default, so a wrapping cell whose text fits must be kept
    // as well.
    const int before = GridCellDelegate::keptTextCount();
    drawn(ours, view.cellOption(QRect(0, 0, 300, 20), QStyle::State_None), model.index(0, 0));
    EXPECT_EQ(GridCellDelegate::keptTextCount(), before + 1);
}

// Plain cells take the quick road: their texts are laid out once and kept,
// up to a bound.
TEST(GridCellDelegate, KeepsTheTextsItDraws)
{
    ClientDataSet ds;
    ds.open(rows());
    DataSetModel model(&ds);
    model.setColumns(columns());
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Fusion")));
    OptionView view;
    view.setStyle(style.get());
    view.setModel(&model);
    view.setWordWrap(false);
    GridCellDelegate ours;
    const int before = GridCellDelegate::keptTextCount();
    // Row 1, column 2 is the long name, centred. No test above draws at a width of 50, so the
    // count is expected to grow even when they ran first in the same process.
    drawn(ours, view.cellOption(QRect(0, 0, 50, 20), QStyle::State_None), model.index(1, 2));
    EXPECT_GT(GridCellDelegate::keptTextCount(), before);
    // The bound holds for the total, including the entries other tests left behind.
    EXPECT_LE(GridCellDelegate::keptTextCount(), GridCellDelegate::kKeptTextLimit);
}
