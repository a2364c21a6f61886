/*
 * Keeps which columns a currency grid shows and in what order, stores that per user, and lets the
 * user change it in a dialog. The model owns the column and currency objects; a second list
 * borrows the pointers of the visible columns, sorted by order number. Visibility and order are
 * changed on the objects themselves, so RebuildVisible has to run before the visible list or the
 * column count is read again. The dialog's rows point back at the model's columns and are written
 * to them once the user has confirmed.
 */
#include "GridDate.h"

#include "ExecModal.h"
#include "OkCancelBox.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace qrt::client {

TGridDate::TGridDate() = default;

TGridDate::~TGridDate()
{
    Clear();
}

// The model owns the returned object, which joins the visible list when RebuildVisible next runs.
// With order -1 and three columns present the new one gets 3 + 1 = 4.
TColObj* TGridDate::AddColumn(int colNum, const QString& caption, const QString& name, bool visible)
{
    auto* c = new TColObj;
    c->ColNum = colNum == -1 ? int(m_columns.size()) + 1 : colNum;
    c->Caption = caption;
    c->Name = name;
    c->Visible = visible;
    c->Owner = this;
    m_columns << c;
    return c;
}

TCur_obj* TGridDate::AddCurrency(int key, const QString& shortName, const Decimal& summOut, const Decimal& summIn,
    const Decimal& saldoEnd, const Decimal& saldoBeg)
{
    auto* c = new TCur_obj;
    c->Key = key;
    c->Name = shortName;
    c->SummOut = summOut;
    c->SummIn = summIn;
    c->SaldoEnd = saldoEnd;
    c->SaldoBeg = saldoBeg;
    m_currencies << c;
    return c;
}

void TGridDate::Clear()
{
    ClearColumns();
    ClearCurrencies();
}

void TGridDate::ClearColumns()
{
    // The visible list borrows the pointers deleted below, so it is emptied first and is not left
    // with dangling ones.
    m_visible.clear();
    qDeleteAll(m_columns);
    m_columns.clear();
}

void TGridDate::ClearCurrencies()
{
    qDeleteAll(m_currencies);
    m_currencies.clear();
}

// With -1 here, loading and saving skip the width of an optional column until it is given a grid
// column again.
void TGridDate::DetachColumns()
{
    for (TColObj* c : m_columns)
        c->GridColumn = -1;
}

int TGridDate::GetColCount() const
{
    // Counts the list built by RebuildVisible, not the flags: three visible columns and two
    // currencies give 3 + 2 * 2 = 7.
    return VisibleCount() + 2 * CurrencyCount();
}

int TGridDate::GetCurrencyCol(int key, bool firstOfPair) const
{
    int found = -1;
    // The loop does not stop at a match, so a later currency with the same key replaces an earlier
    // one.
    for (int i = 0; i < m_currencies.size(); ++i)
        if (m_currencies[i]->Key == key)
            found = i;
    if (found < 0)
        return -1;
    // With LastLeadCol 1 the leading columns are 0 and 1. The currency at index 1 then ends at 2 *
    // 1 + 1 + 2 = 5, so its pair is columns 4 and 5.
    return 2 * found + LastLeadCol + 2 - (firstOfPair ? 1 : 0);
}

bool TGridDate::IsColumnVisible(const QString& name) const
{
    for (const TColObj* c : m_columns)
        if (c->Name.compare(name, Qt::CaseInsensitive) == 0)
            return c->Visible;
    return false;
}

void TGridDate::SortColumns(QList<TColObj*>& list)
{
    // A stable sort keeps columns with equal numbers in their present order.
    std::stable_sort(
        list.begin(), list.end(), [](const TColObj* a, const TColObj* b) { return a->ColNum < b->ColNum; });
}

void TGridDate::RebuildVisible()
{
    m_visible.clear();
    for (TColObj* c : m_columns)
        if (c->Visible)
            m_visible << c;
    SortColumns(m_visible);
}

namespace {
QString valueName(const TColObj* c, const char* what)
{
    return QStringLiteral("Column_") + c->Name + QString::fromLatin1(what);
}
} // namespace

bool TGridDate::LoadFromRegistry(const QString& key)
{
    bool ok = true;
    try {
        const RegKey k(key);
        if (Grid && Grid->model()) {
            const int count = Grid->model()->columnCount();
            for (int i = 0; i <= LastLeadCol && i < count; ++i) {
                const QVariant w = k.value(QStringLiteral("Column_") + QString::number(i));
                if (!isNullish(w))
                    Grid->setColumnWidth(i, int(w.toLongLong()));
            }
        }
        for (TColObj* c : m_columns) {
            // A value that is not stored leaves the column as it was set up.
            const QVariant num = k.value(valueName(c, "ColNum"));
            if (!isNullish(num))
                c->ColNum = int(num.toLongLong());
            const QVariant vis = k.value(valueName(c, "Visible"));
            if (!isNullish(vis))
                c->Visible = vis.toLongLong() != 0;
            // Visibility was read just above, so a column the user has hidden gets no width.
            if (c->Visible && c->GridColumn >= 0 && Grid) {
                const QVariant w = k.value(valueName(c, "Width"));
                if (!isNullish(w))
                    Grid->setColumnWidth(c->GridColumn, int(w.toLongLong()));
            }
        }
    } catch (...) {
        ok = false;
    }
    // Runs after a failure too, as the values read before it have already changed the columns.
    RebuildVisible();
    return ok;
}

void TGridDate::SaveToRegistry(const QString& key)
{
    try {
        RegKey k(key);
        if (Grid && Grid->model()) {
            const int count = Grid->model()->columnCount();
            for (int i = 0; i <= LastLeadCol && i < count; ++i)
                k.setInteger(QStringLiteral("Column_") + QString::number(i), Grid->columnWidth(i));
        }
        for (const TColObj* c : m_columns) {
            k.setInteger(valueName(c, "ColNum"), c->ColNum);
            k.setInteger(valueName(c, "Visible"), c->Visible ? 1 : 0);
            // A column that is not drawn has no width to read; the one stored earlier stays.
            if (c->GridColumn >= 0 && Grid)
                k.setInteger(valueName(c, "Width"), Grid->columnWidth(c->GridColumn));
        }
    } catch (...) {
    }
    RebuildVisible();
}

// --- dialog ------------------------------------------------------------------------

namespace {
constexpr int kColumnRole = Qt::UserRole + 1;
}

TfrmEditGridColumns::TfrmEditGridColumns(TGridDate& model, QWidget* owner)
    : QDialog(owner)
    , m_model(model)
{
    setObjectName(QStringLiteral("frmEditGridColumns"));
    setWindowTitle(QStringLiteral("Настройка"));
    lbColumns = new QListWidget(this);
    lbColumns->setObjectName(QStringLiteral("lbColumns"));
    lbColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbColumns->setDragDropMode(QAbstractItemView::InternalMove);
    lbColumns->setDefaultDropAction(Qt::MoveAction);
    lbColumns->viewport()->installEventFilter(this);

    btnUp = new QPushButton(QStringLiteral("▲"), this);
    btnUp->setToolTip(QStringLiteral("Вверх"));
    btnDown = new QPushButton(QStringLiteral("▼"), this);
    btnDown->setToolTip(QStringLiteral("Вниз"));
    btnSelectAll = new QPushButton(QStringLiteral("Выделить все"), this);
    btnClearAll = new QPushButton(QStringLiteral("Снять выделение"), this);
    const OkCancelBox okCancel = MakeOkCancelBox(this);
    btnOk = okCancel.ok;
    btnCancel = okCancel.cancel;

    auto* side = new QVBoxLayout;
    side->addWidget(btnUp);
    side->addWidget(btnDown);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(lbColumns, 1);
    top->addLayout(side);
    auto* checks = new QHBoxLayout;
    checks->addWidget(btnSelectAll);
    checks->addWidget(btnClearAll);
    checks->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(checks);
    main->addWidget(okCancel.box);

    // Sorts a copy, so the model's own order stays untouched if the user cancels.
    QList<TColObj*> sorted = m_model.columns();
    TGridDate::SortColumns(sorted);
    for (TColObj* c : sorted) {
        auto* item = new QListWidgetItem(c->Caption, lbColumns);
        // Without ItemIsDropEnabled a dragged row lands between rows, not on top of another one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(c->Visible ? Qt::Checked : Qt::Unchecked);
        // The address stays valid as long as the model's columns are not cleared while the dialog
        // is open.
        item->setData(kColumnRole, QVariant::fromValue(quintptr(c)));
    }

    connect(btnUp, &QPushButton::clicked, this, &TfrmEditGridColumns::moveUp);
    connect(btnDown, &QPushButton::clicked, this, &TfrmEditGridColumns::moveDown);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(lbColumns, &QListWidget::itemSelectionChanged, this, &TfrmEditGridColumns::updateButtons);
    // A drag can change which row is first or last without changing the selection, so moves
    // refresh the buttons as well.
    connect(lbColumns->model(), &QAbstractItemModel::rowsMoved, this, &TfrmEditGridColumns::updateButtons);
    updateButtons();
}

TfrmEditGridColumns::~TfrmEditGridColumns()
{
    // Runs however the dialog was closed. The object name is part of the key, so changing it loses
    // the stored position.
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

void TfrmEditGridColumns::showEvent(QShowEvent* e)
{
    if (!m_placed) {
        m_placed = true;
        LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
    }
    QDialog::showEvent(e);
}

bool TfrmEditGridColumns::eventFilter(QObject* o, QEvent* e)
{
    // The wheel does not scroll the list.
    if (o == lbColumns->viewport() && e->type() == QEvent::Wheel)
        return true;
    return QDialog::eventFilter(o, e);
}

void TfrmEditGridColumns::updateButtons()
{
    const int n = lbColumns->count();
    btnUp->setEnabled(n > 0 && !lbColumns->item(0)->isSelected());
    btnDown->setEnabled(n > 0 && !lbColumns->item(n - 1)->isSelected());
}

void TfrmEditGridColumns::moveUp()
{
    // Going downwards lets a selected block move as one: A, B*, C* becomes B*, A, C* and then B*,
    // C*, A. A block already at the top stays, as its rows find a selected one above them.
    for (int r = 1; r < lbColumns->count(); ++r) {
        if (!lbColumns->item(r)->isSelected() || lbColumns->item(r - 1)->isSelected())
            continue;
        QListWidgetItem* it = lbColumns->takeItem(r);
        lbColumns->insertItem(r - 1, it);
        // Taking the item out drops its selection; it is set again because the test of the next
        // row depends on it.
        it->setSelected(true);
    }
    updateButtons();
}

void TfrmEditGridColumns::moveDown()
{
    // Mirrors moveUp from the bottom: A*, B*, C becomes A*, C, B* and then C, A*, B*.
    for (int r = lbColumns->count() - 2; r >= 0; --r) {
        if (!lbColumns->item(r)->isSelected() || lbColumns->item(r + 1)->isSelected())
            continue;
        QListWidgetItem* it = lbColumns->takeItem(r);
        lbColumns->insertItem(r + 1, it);
        it->setSelected(true);
    }
    updateButtons();
}

void TfrmEditGridColumns::checkAll(bool on)
{
    for (int r = 0; r < lbColumns->count(); ++r)
        lbColumns->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmEditGridColumns::applyToModel()
{
    for (int r = 0; r < lbColumns->count(); ++r) {
        auto* c = reinterpret_cast<TColObj*>(lbColumns->item(r)->data(kColumnRole).value<quintptr>());
        c->ColNum = r;
        c->Visible = lbColumns->item(r)->checkState() == Qt::Checked;
    }
    // Puts the model's own list in the new order; the visible list keeps the old one until it is
    // rebuilt.
    TGridDate::SortColumns(m_model.columns());
}

bool EditGridColumns(TGridDate& model, const QString& caption)
{
    TfrmEditGridColumns dlg(model, QApplication::activeWindow());
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    dlg.applyToModel();
    return true;
}

} // namespace qrt::client
