/*
 * A property grid whose rows are known by a code rather than by position. Column 0 is a fixed
 * margin, column 1 holds the label and the row's code, and the values start at column 2; the
 * owner's callbacks count value columns from 0. The owner sets editorOf before adding rows, then
 * calls beginRebuild, addRow for each row and endRebuild. An edit goes from the delegate to the
 * commit callback, which receives the code, column and new value.
 */
#include "APGrid.h"

#include <QComboBox>

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>

namespace qrt::client {

namespace {

constexpr int kCodeRole = Qt::UserRole + 1;

// Asks the grid's editorOf callback which editor a cell needs and hands the result to commit; it
// never writes to the cell itself, so new text appears only when the owner updates the grid.
class APGridDelegate : public QStyledItemDelegate {
public:
    explicit APGridDelegate(TAPGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const APCellEditor e = editorAt(index);
        if (e.kind == APCellEditor::List) {
            auto* combo = new QComboBox(parent);
            for (const auto& [caption, value] : e.items)
                combo->addItem(caption, value);
            // Stays -1 when the current value is invalid or not among the items, so the list opens
            // with nothing chosen instead of suggesting its first entry.
            int current = -1;
            for (int i = 0; i < e.items.size(); ++i)
                if (e.items.at(i).second == e.current && e.current.isValid())
                    current = i;
            combo->setCurrentIndex(current);
            return combo;
        }
        if (e.kind == APCellEditor::Text)
            return new QLineEdit(parent);
        // Button cells end here too: they get no inline editor and are served by the grid's
        // double-click handler.
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Only text editors are filled here; a combo box already got its selection in
        // createEditor.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (!m_grid->commit)
            return;
        // The code is read now because commit runs later, when a rebuild may have put another row
        // at this index.
        const int code = m_grid->codeAt(index.row());
        const int column = index.column() - 2;
        QVariant value;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Closing a list without choosing anything must not overwrite the stored value.
            if (combo->currentIndex() < 0)
                return;
            value = combo->currentData();
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            value = edit->text();
        }
        // The frame rebuilds the grid; not while the view still closes this editor.
        QMetaObject::invokeMethod(
            m_grid, [grid = m_grid, code, column, value] { grid->commit(code, column, value); }, Qt::QueuedConnection);
    }

private:
    APCellEditor editorAt(const QModelIndex& index) const
    {
        if (!m_grid->editorOf || index.column() < 2)
            return {};
        return m_grid->editorOf(m_grid->codeAt(index.row()), index.column() - 2);
    }

    TAPGrid* m_grid;
};

} // namespace

TAPGrid::TAPGrid(const QStringList& headers, QWidget* parent)
    : QTableWidget(0, int(headers.size()), parent)
{
    setHorizontalHeaderLabels(headers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(18);
    setItemDelegate(new APGridDelegate(this));
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnWidth(0, 20);
    setColumnWidth(1, 211);
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column < 2 || !editorOf || !button)
            return;
        const int code = codeAt(row);
        if (editorOf(code, column - 2).kind == APCellEditor::Button)
            button(code, column - 2);
    });
}

// The current cell is noted before the rows go, since removing them loses it. Spans are cleared as
// well, so that old ones do not stretch over the new rows.
void TAPGrid::beginRebuild()
{
    m_row = currentRow();
    m_col = currentColumn();
    clearSpans();
    setRowCount(0);
}

void TAPGrid::endRebuild()
{
    // The position is restored by row number, not by code: if row 4 was current and only 3 rows
    // remain, no cell is made current.
    if (m_row >= 0 && m_row < rowCount())
        setCurrentCell(m_row, std::max(m_col, 0));
}

// Appends one row. Values and grey flags may be shorter than the number of value columns; the
// missing ones count as empty text and not grey.
void TAPGrid::addRow(int code, const QString& label, const QStringList& values, bool span, QList<bool> grey)
{
    const int row = rowCount();
    insertRow(row);
    auto* fixed = new QTableWidgetItem;
    fixed->setFlags(Qt::ItemIsEnabled);
    setItem(row, 0, fixed);
    auto* name = new QTableWidgetItem(label);
    name->setData(kCodeRole, code);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(row, 1, name);
    for (int c = 2; c < columnCount(); ++c) {
        auto* cell = new QTableWidgetItem(values.value(c - 2));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editability is fixed when the row is added, so a change in what editorOf answers shows
        // only after a rebuild.
        if (editorOf && editorOf(code, c - 2).kind != APCellEditor::None)
            flags |= Qt::ItemIsEditable;
        cell->setFlags(flags);
        if (grey.value(c - 2))
            cell->setForeground(Qt::gray);
        setItem(row, c, cell);
    }
    // The first value cell covers all value columns: with 5 columns it spans 3. With a single
    // value column there is nothing to merge.
    if (span && columnCount() > 3)
        setSpan(row, 2, 1, columnCount() - 2);
}

int TAPGrid::codeAt(int row) const
{
    const QTableWidgetItem* name = item(row, 1);
    return name ? name->data(kCodeRole).toInt() : 0;
}

// Searches from the top, so the first row wins if a code occurs twice; -1 means no such row.
int TAPGrid::rowOf(int code) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (codeAt(r) == code && item(r, 1)->data(kCodeRole).isValid())
            return r;
    return -1;
}

// Takes a value column counted from 0, like the callbacks, and gives empty text for an unknown
// code or column.
QString TAPGrid::textOf(int code, int column) const
{
    const int row = rowOf(code);
    const QTableWidgetItem* cell = row < 0 ? nullptr : item(row, column + 2);
    return cell ? cell->text() : QString();
}

} // namespace qrt::client
