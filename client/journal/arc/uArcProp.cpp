/*
 * Edits a grid's column order, visibility and frozen count through a checkable list. The
 * constructor builds the widgets and fills the list from the grid's header; the buttons, dragging
 * and check marks then change just the list. On OK EditArcColumns has applyToGrid write the list
 * back and returns the frozen count to the caller. The archive button works differently: it loads
 * a stored layout straight into the grid and rereads the list from there.
 */
#include "uArcProp.h"

#include "DataGrid.h"
#include "ExecModal.h"
#include "GridLayout.h"
#include "OkCancelBox.h"
#include "RegistrySettings.h"
#include "WindowHost.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Holds the column's logical index in the list item. The row number can't serve for this, since
// rows move while the logical index stays.
constexpr int kColumnRole = Qt::UserRole + 1;

} // namespace

TArcProp::TArcProp(DataGrid* grid, QWidget* owner)
    : QDialog(owner)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("ArcProp"));
    setWindowTitle(QStringLiteral("Настройка списка операций"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    ListBox1 = new QListWidget(this);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    body->addWidget(ListBox1, 1);
    auto* buttons = new QVBoxLayout;
    sbtTop = new QPushButton(QStringLiteral("Вверх"), this);
    sbtDown = new QPushButton(QStringLiteral("Вниз"), this);
    auto* all = new QPushButton(QStringLiteral("Выделить все"), this);
    auto* none = new QPushButton(QStringLiteral("Снять выделение"), this);
    LoadArcStng = new QPushButton(QStringLiteral("Как в архиве"), this);
    for (QPushButton* b : {sbtTop, sbtDown, all, none, LoadArcStng})
        buttons->addWidget(b);
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    Panel3 = new QWidget(this);
    auto* frozen = new QHBoxLayout(Panel3);
    frozen->setContentsMargins(0, 0, 0, 0);
    frozen->addWidget(new QLabel(QStringLiteral("Количество зафиксированных столбцов"), Panel3));
    RxSpinEdit1 = new QSpinBox(Panel3);
    RxSpinEdit1->setRange(0, 100000);
    frozen->addWidget(RxSpinEdit1);
    layout->addWidget(Panel3);
    layout->addWidget(MakeOkCancelBox(this).box);

    connect(sbtTop, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(sbtDown, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, [this] { markFrozen(); });
    // Comes last because it reads the spin box and sets the state of the two move buttons, so
    // these must already exist.
    LoadColumns();
}

void TArcProp::LoadColumns()
{
    ListBox1->clear();
    const QHeaderView* header = m_grid->view()->horizontalHeader();
    const auto& columns = m_grid->model()->columns();
    // Walks the header by visual position, so the rows follow the order on screen, hidden columns
    // included. With logical columns 0, 1, 2 shown as 2, 0, 1 the first row stores 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        auto* item = new QListWidgetItem(columns.at(c).title, ListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_grid->view()->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
        item->setData(kColumnRole, c);
    }
    markFrozen();
    UpdateButtons();
}

void TArcProp::markFrozen()
{
    for (int i = 0; i < ListBox1->count(); ++i) {
        QFont f = ListBox1->font();
        // The first rows up to the spin value are bold: with 3, rows 0, 1 and 2. The mark belongs
        // to the position, so it is renewed after a move.
        f.setBold(i < RxSpinEdit1->value());
        ListBox1->item(i)->setFont(f);
    }
}

void TArcProp::UpdateButtons()
{
    const int n = ListBox1->count();
    // A selection touching the edge disables the button for that direction; an empty list disables
    // both.
    sbtTop->setEnabled(n > 0 && !ListBox1->item(0)->isSelected());
    sbtDown->setEnabled(n > 0 && !ListBox1->item(n - 1)->isSelected());
}

void TArcProp::moveSelected(int step)
{
    const int n = ListBox1->count();
    for (int k = 0; k < n; ++k) {
        // Starts from the edge the items move towards, so a selected block keeps its order. Moving
        // B and C up in A B C D gives B A C D, then B C A D. An item whose neighbour is also
        // selected stays, which holds a block together at the edge.
        const int i = step < 0 ? k : n - 1 - k;
        const int to = i + step;
        if (to < 0 || to >= n || !ListBox1->item(i)->isSelected() || ListBox1->item(to)->isSelected())
            continue;
        QListWidgetItem* item = ListBox1->takeItem(i);
        ListBox1->insertItem(to, item);
        // Taking the item out drops its selection, so it is set again; NoUpdate then moves the
        // current item without touching the others' selection.
        item->setSelected(true);
        ListBox1->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    }
    markFrozen();
    UpdateButtons();
}

void TArcProp::checkAll(bool on)
{
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TArcProp::applyToGrid()
{
    QHeaderView* header = m_grid->view()->horizontalHeader();
    for (int i = 0; i < ListBox1->count(); ++i) {
        const QListWidgetItem* item = ListBox1->item(i);
        const int c = item->data(kColumnRole).toInt();
        // Positions before i are already final, so the column sits at i or later and the move
        // shifts none of them. The visual index is asked anew because earlier moves change it.
        header->moveSection(header->visualIndex(c), i);
        const bool shown = item->checkState() == Qt::Checked;
        m_grid->model()->column(c).visible = shown;
        m_grid->view()->setColumnHidden(c, !shown);
    }
}

void TArcProp::loadArchiveLayout(const QVariant& business)
{
    // A null business gives the key without a suffix; business 7 gives one ending in TfArc7.
    const QString suffix = business.isNull() ? QString() : QString::number(business.toLongLong());
    LoadGridEhLayout(m_grid, QString::fromLatin1(kRegRoot) + QStringLiteral("TArc\\TfArc") + suffix);
    const RegKey key(QString::fromLatin1(kRegRoot) + QStringLiteral("TArc\\pmOperFilter"));
    if (key.exists() && key.hasValue(QStringLiteral("FrozenColCnt")))
        RxSpinEdit1->setValue(int(key.value(QStringLiteral("FrozenColCnt")).toLongLong()));
    LoadColumns();
}

bool EditArcColumns(DataGrid* grid, int& frozenCount, bool& /*showExtData*/, const QString& caption, bool offerArchive,
    bool showFrozenPanel, const QVariant& business)
{
    TArcProp dialog(grid, QApplication::activeWindow() ? QApplication::activeWindow() : WindowHost::mainWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.LoadArcStng->setVisible(offerArchive);
    QObject::connect(dialog.LoadArcStng, &QPushButton::clicked, &dialog,
        [&dialog, business] { dialog.loadArchiveLayout(business); });
    // A negative count is shown as 0. The caller's variable is written back after OK and stays
    // untouched on cancel.
    dialog.RxSpinEdit1->setValue(std::max(frozenCount, 0));
    dialog.Panel3->setVisible(showFrozenPanel);
    LoadFormPos(&dialog, QString::fromLatin1(kRegRoot) + QStringLiteral("ArcProp"));
    const int result = ExecModal(dialog);
    SaveFormPos(&dialog, QString::fromLatin1(kRegRoot) + QStringLiteral("ArcProp"));
    if (result != QDialog::Accepted)
        return false;
    dialog.applyToGrid();
    frozenCount = dialog.RxSpinEdit1->value();
    return true;
}

} // namespace qrt::client
