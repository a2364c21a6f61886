/*
 * Shows the budget rows of one operation and lets the user exclude a budget or choose its item.
 * OpenBJByOper reads the rows and remembers the operation and business; edits stay in cdsBJ until
 * ApplyBJByOper writes them out. The ellipsis button in the item column makes its row current and
 * calls ChooseItem, which asks m_chooser and stores the answer. The grid layout is loaded on
 * opening and saved on destruction under a key built from the surrounding form.
 */
#include "frBJByOper.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "GridLayout.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "uBJTreeSel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Follows the order of the columns given to setColumns; ItemColumn places the ellipsis delegate.
enum Column { BudgetColumn, NotUseColumn, ItemColumn };

// A cell with an ellipsis button at its right edge, always drawn; a click on
// it runs the frame's choice for that row.
class EllipsisDelegate : public QStyledItemDelegate {
public:
    EllipsisDelegate(QObject* parent, std::function<void(int row)> clicked)
        : QStyledItemDelegate(parent)
        , m_clicked(std::move(clicked))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem text = option;
        // The text is cut off just left of the button, so a long item name is elided and does not
        // run beneath it.
        text.rect.setRight(buttonRect(option.rect).left() - 1);
        text.textElideMode = Qt::ElideRight;
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Reacts to the release, and only over the button; other events keep the normal cell
        // behaviour.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_clicked(index.row());
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    static QRect buttonRect(const QRect& cell)
    {
        // Slightly wider than high, but never wider than the cell: a cell 20 high and 350 wide
        // gets a button of 24, at offsets 326 to 349, as right() is the last pixel inside.
        const int w = qMin(cell.height() + 4, cell.width());
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }

    std::function<void(int)> m_clicked;
};

GridColumn column(const char* field, const char* title, int width, bool readOnly)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

} // namespace

TfBJByOper::TfBJByOper(QWidget* parent)
    : TBudgetLinksFrame(parent)
{
    setObjectName(QStringLiteral("fBJByOper1"));
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setColumns({column("BJ_Name", "Бюджет", 159, true), column("NotUse", "Не выводить в бюджет", 78, false),
        column("Name", "Статья", 350, true)});
    grid->setDataSet(&cdsBJ);
    grid->setReadOnly(false);
    grid->view()->setWordWrap(false);
    grid->view()->setTextElideMode(Qt::ElideRight);
    grid->view()->setItemDelegateForColumn(ItemColumn, new EllipsisDelegate(this, [this](int row) {
        // Grid rows count from 0, records from 1: row 4 is record 5. ChooseItem works on the
        // current record, so it has to be the clicked one.
        if (row + 1 != cdsBJ.recNo())
            cdsBJ.setRecNo(row + 1);
        ActionGuard::run([this] { ChooseItem(); });
    }));
    grid->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (cell.record.asBoolean(u"NotUse"))
            style.foreground = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    // The choice goes through a replaceable function; this default opens the budget tree.
    m_chooser = [](QVariant& position, QString& name, int budget, int business) {
        return SelectBJTreeItem(position, name, budget, QVariant(), business, true, kBJChooseItem);
    };
}

TfBJByOper::~TfBJByOper()
{
    // Uses the key remembered at opening, so nothing is saved for a frame that was never opened
    // within a form.
    if (!m_layoutKey.isEmpty())
        SaveGridEhLayout(grid, m_layoutKey);
}

QString TfBJByOper::layoutKey() const
{
    const QWidget* form = window();
    // A frame without a parent is its own window; it then has no form name to build a key from.
    if (!form || form == this)
        return {};
    return QString::fromLatin1(kRegRoot) + form->objectName() + u'\\' + QStringLiteral("TfBJByOper");
}

void TfBJByOper::OpenBJByOper(int id_Oper, int id_business, int id_Oper_OLD)
{
    // Done here and not in the constructor because the form and its name may not be known there.
    // Once a key is found, later openings leave the layout as the user has it.
    if (m_layoutKey.isEmpty()) {
        m_layoutKey = layoutKey();
        if (!m_layoutKey.isEmpty())
            LoadGridEhLayout(grid, m_layoutKey);
    }
    cdsBJ.close();
    cdsBJ.setSource(ServerProviders());
    cdsBJ.setProviderName(QStringLiteral("dsBJ_ByOper"));
    cdsBJ.setParam(u"@id_Oper", id_Oper);
    cdsBJ.setParam(u"@id_business", id_business);
    cdsBJ.setParam(u"@id_Oper_OLD", id_Oper_OLD);
    cdsBJ.open();
    // Remembered after the rows are open, so a failed opening does not assign the old operation's
    // place to the new one.
    m_oper = id_Oper;
    m_business = id_business;
}

bool TfBJByOper::ApplyBJByOper(int id_Oper)
{
    m_applyError.clear();
    // Rows that were never opened hold no changes, which counts as success.
    if (!cdsBJ.isActive())
        return true;
    // An id of -1 means the operation the rows were opened for; another id attaches them to that
    // one, as for an operation just created.
    return ApplyDetailCDS(cdsBJ, QStringLiteral("id_Oper"), id_Oper == -1 ? m_oper : id_Oper, false, &m_applyError);
}

int TfBJByOper::GetBJChangeCount()
{
    if (!cdsBJ.isActive())
        return 0;
    // Settles an edit still open, so that it is counted too.
    cdsBJ.checkBrowseMode();
    return cdsBJ.changeCount();
}

void TfBJByOper::SetAllBJNotUse()
{
    // An operation that already has an id above 0 keeps its flags; only the rows of a new one are
    // preset.
    if (m_oper > 0 || !cdsBJ.isActive())
        return;
    // Keeps the grid from following the walk through the rows until the function ends.
    ControlsOff off(cdsBJ);
    for (cdsBJ.first(); !cdsBJ.eof(); cdsBJ.next()) {
        cdsBJ.edit();
        cdsBJ.setValue(cdsBJ.requireField(u"NotUse"), true);
        cdsBJ.post();
    }
    cdsBJ.first();
}

void TfBJByOper::DuplicateRows()
{
    if (cdsBJ.isActive())
        DuplicateBJRows(cdsBJ);
}

void TfBJByOper::SetReadOnly(bool readOnly)
{
    // Kept besides the grid's own flag because the ellipsis button does not go through the cell
    // editor; ChooseItem has to check it itself.
    m_readOnly = readOnly;
    grid->setReadOnly(readOnly);
}

void TfBJByOper::ChooseItem()
{
    if (m_readOnly || !cdsBJ.isActive() || cdsBJ.isEmpty())
        return;
    // A row with budget id 0 has no tree to choose from.
    const qint64 budget = cdsBJ.asInteger(u"id_BJ_Obj");
    if (budget == 0)
        return;
    // The chooser expects the current item as a negated id: item 25 goes in as -25, and a row
    // without an item as -1.
    QVariant position = cdsBJ.isNull(u"id_BJ_Item") ? QVariant(-1) : QVariant(-cdsBJ.asInteger(u"id_BJ_Item"));
    QString name;
    if (!m_chooser(position, name, int(budget), m_business))
        return;
    cdsBJ.edit();
    // A confirmed choice may be null, which clears the item and its name together.
    cdsBJ.setValue(cdsBJ.requireField(u"id_BJ_Item"), isNullish(position) ? nullValue() : position);
    cdsBJ.setValue(cdsBJ.requireField(u"Name"), isNullish(position) ? nullValue() : QVariant(name));
    // Confirming a choice also brings the row back into the budget, even if it was excluded
    // before.
    cdsBJ.setValue(cdsBJ.requireField(u"NotUse"), false);
    cdsBJ.post();
}

} // namespace qrt::client
