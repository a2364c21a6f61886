/*
 * Writes a grid's column widths, visibility, order and sort to a settings key and restores them,
 * and sorts a data set from a column. The plain pair of save and load functions names its values
 * by field, the Eh pair by column title, and both share the helpers for the sort index. Sorting
 * runs from SortGridEhColumn through SortCDSByField, which asks GetCDSSortState for the present
 * direction in order to reverse it. Redrawing is held back between GridBeginLayout and
 * GridEndLayout, which must be called in pairs.
 */
#include "GridLayout.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "RegistrySettings.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace qrt::client {

namespace {

const QString kIndexFields = QStringLiteral("IndexDefs_Fields");
const QString kIndexDescending = QStringLiteral("IndexDefs_Descending");
const char* kLayoutDepth = "qrtLayoutDepth";

// Both loadIndex() and SortCDSByField() refuse to sort by such a field.
bool isComputed(const FieldInfo& f)
{
    return f.kind == FieldKind::Calculated || f.kind == FieldKind::Lookup;
}

// The sort is kept as one index definition: its fields and direction. Entries
// left from an earlier, longer list are removed so a cleared sort stays cleared.
void saveIndex(RegKey& k, const ClientDataSet* ds)
{
    int written = 0;
    if (ds && !ds->sort().isEmpty()) {
        k.setText(kIndexFields + QLatin1Char('0'), sortFieldNames(ds->sort()));
        k.setText(kIndexDescending + QLatin1Char('0'),
            ds->sort().first().descending ? QStringLiteral("True") : QStringLiteral("False"));
        written = 1;
    }
    // Without a sort "written" is 0, so entry 0 goes too. The loop ends at the first missing
    // number, which is why entries are numbered without gaps.
    for (int i = written; k.hasValue(kIndexFields + QString::number(i)); ++i) {
        k.remove(kIndexFields + QString::number(i));
        k.remove(kIndexDescending + QString::number(i));
    }
}

// Text counts as true for "true" in any case, "1" or "-1", with spaces around it ignored; "yes" is
// false. Values of another kind are true when their integer is not 0.
bool storedTrue(const QVariant& v)
{
    if (valueKind(v) == ValueKind::Text) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
            || s == QLatin1String("-1");
    }
    return valueAsInteger(v) != 0;
}

void loadIndex(const RegKey& k, ClientDataSet* ds)
{
    if (!ds || !ds->isActive())
        return;
    // Each usable entry replaces the sort set by the one before, so the last one holds. Entries
    // with an unknown or computed field are passed over, and one that throws does not stop the
    // rest.
    for (int i = 0; k.hasValue(kIndexFields + QString::number(i)); ++i) {
        try {
            const QString field = k.value(kIndexFields + QString::number(i)).toString();
            const QVariant desc = k.value(kIndexDescending + QString::number(i));
            const bool descending = !isNullish(desc) && storedTrue(desc);
            const int fi = ds->fieldIndex(field);
            if (fi < 0 || isComputed(ds->field(fi)))
                continue;
            const QString name = ds->field(fi).name();
            ds->setSort({SortField{name, descending, true}}, QStringLiteral("ix") + name);
        } catch (...) {
        }
    }
}

QString columnTitle(const DataGrid* grid, int column)
{
    return grid->model()->columns().at(column).title;
}

} // namespace

void SaveGridLayout(const DataGrid* grid, const QString& key)
{
    if (!grid)
        return;
    RegKey k(key);
    const QHeaderView* h = grid->view()->horizontalHeader();
    const auto& columns = grid->model()->columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].field.isEmpty())
            continue;
        // A hidden section has size 0; the column's own width is saved instead, so that hiding a
        // column does not lose its width.
        const int width = h->sectionSize(c) > 0 ? h->sectionSize(c) : columns[c].width;
        k.setInteger(RegValueName(QStringLiteral("Column_"), columns[c].field), width);
    }
    saveIndex(k, grid->dataSet());
}

void LoadGridLayout(DataGrid* grid, const QString& key)
{
    if (!grid)
        return;
    try {
        // Errors end the loading quietly, and widths set up to then stay. A missing key leaves the
        // grid as it is.
        const RegKey k(key);
        if (!k.exists())
            return;
        const auto& columns = grid->model()->columns();
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].field.isEmpty())
                continue;
            const QVariant w = k.value(RegValueName(QStringLiteral("Column_"), columns[c].field));
            if (!isNullish(w) && valueAsInteger(w) > 0)
                grid->view()->setColumnWidth(c, int(valueAsInteger(w)));
        }
        loadIndex(k, grid->dataSet());
    } catch (...) {
    }
}

void SaveGridEhLayout(const DataGrid* grid, const QString& key)
{
    if (!grid)
        return;
    RegKey k(key);
    const QHeaderView* h = grid->view()->horizontalHeader();
    const auto& columns = grid->model()->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // Values are named by title, so columns with the same title share them and the last one
        // written stays.
        const QString title = columns[c].title;
        const int width = h->sectionSize(c) > 0 ? h->sectionSize(c) : columns[c].width;
        k.setInteger(RegValueName(QStringLiteral("Column_"), title), width);
        k.setText(RegValueName(QStringLiteral("VisibleColumn_"), title),
            h->isSectionHidden(c) ? QStringLiteral("False") : QStringLiteral("True"));
        // The position is the visual one, after the user's moves, while c remains the column's
        // place in the model.
        k.setInteger(RegValueName(QStringLiteral("IndexColumn_"), title), h->visualIndex(c));
    }
    saveIndex(k, grid->dataSet());
}

void LoadGridEhLayout(DataGrid* grid, const QString& key)
{
    if (!grid)
        return;
    try {
        const RegKey k(key);
        if (!k.exists())
            return;
        grid->setTitleButtons(true);
        grid->view()->setTextElideMode(Qt::ElideRight);
        QHeaderView* h = grid->view()->horizontalHeader();
        const int n = grid->model()->columnCount();
        // Moves are collected first and made after the loop, since a column's final place depends
        // on the others.
        std::vector<std::pair<qint64, int>> moves; // position, column
        for (int c = 0; c < n; ++c) {
            const QString title = columnTitle(grid, c);
            const QVariant w = k.value(RegValueName(QStringLiteral("Column_"), title));
            if (!isNullish(w) && valueAsInteger(w) > 0)
                grid->view()->setColumnWidth(c, int(valueAsInteger(w)));
            const QVariant pos = k.value(RegValueName(QStringLiteral("IndexColumn_"), title));
            // A position outside 0 to n - 1, perhaps from a grid with more columns, is dropped and
            // that column gets no move of its own.
            if (!isNullish(pos) && valueAsInteger(pos) >= 0 && valueAsInteger(pos) < n)
                moves.emplace_back(valueAsInteger(pos), c);
            const QVariant vis = k.value(RegValueName(QStringLiteral("VisibleColumn_"), title));
            if (!isNullish(vis)) {
                const bool visible = storedTrue(vis);
                grid->view()->setColumnHidden(c, !visible);
                // The view and the column's own flag are changed together, so that they agree.
                grid->model()->column(c).visible = visible;
            }
        }
        // Filling places from left to right leaves those already filled alone. With A, B, C saved
        // at 2, 0, 1 the order goes from ABC to BAC (B to 0), then BCA (C to 1), and A is already
        // at 2.
        std::stable_sort(moves.begin(), moves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [pos, column] : moves)
            h->moveSection(h->visualIndex(column), int(pos));
        loadIndex(k, grid->dataSet());
    } catch (...) {
    }
}

int GetCDSSortState(const ClientDataSet& dataSet, const QString& field)
{
    const QList<SortField>& sort = dataSet.sort();
    // A sort by several fields counts as not sorted by this one, so the next SortCDSByField()
    // starts ascending.
    if (sort.size() != 1 || sort.first().field.compare(field, Qt::CaseInsensitive) != 0)
        return 0;
    return sort.first().descending ? 1 : 2;
}

int GetFieldSortState(const ClientDataSet& dataSet, const QString& field)
{
    return GetCDSSortState(dataSet, field);
}

void SortCDSByField(ClientDataSet& dataSet, const QString& field)
{
    const int fi = dataSet.fieldIndex(field);
    if (fi < 0)
        return;
    // Errors are caught below, so a failing sort still reaches enableControls().
    dataSet.disableControls();
    try {
        const FieldInfo& f = dataSet.field(fi);
        // State 2 is ascending, so repeated calls go ascending, descending, ascending; a field not
        // sorted by gives 0 and starts ascending.
        const bool descending = GetCDSSortState(dataSet, f.name()) == 2;
        if (isComputed(f))
            dataSet.clearSort();
        else
            dataSet.setSort({SortField{f.name(), descending, true}}, QStringLiteral("ix") + f.name());
    } catch (...) {
    }
    dataSet.enableControls();
}

void SortByField(ClientDataSet& dataSet, const QString& field)
{
    SortCDSByField(dataSet, field);
}

void SortGridEhColumn(DataGrid* grid, int column, const QString& keyField)
{
    if (!grid || !grid->dataSet() || column < 0 || column >= grid->model()->columnCount())
        return;
    ClientDataSet* ds = grid->dataSet();
    const QString field = grid->model()->columns().at(column).field;
    if (field.isEmpty())
        return;
    // The key is read before sorting, while the current record is still the user's. It stays null
    // for an inactive or empty set or a missing key field, and then no record is looked up.
    QVariant key = nullValue();
    if (ds->isActive() && !ds->isEmpty() && ds->hasField(keyField))
        key = ds->value(keyField);
    GridBeginLayout(grid);
    QScrollBar* scroll = grid->view()->horizontalScrollBar();
    const int hscroll = scroll->value();
    SortCDSByField(*ds, field);
    try {
        if (!isNullish(key))
            ds->locate(keyField, key, LocateCaseInsensitive);
    } catch (...) {
    }
    GridEndLayout(grid);
    // The position is put back after the batch has ended, so that nothing done within it can shift
    // the view afterwards.
    scroll->setValue(hscroll);
    grid->view()->horizontalHeader()->viewport()->update();
}

void SetupGridEh(DataGrid* grid, bool endEllipsis, bool titleButtons, bool titleFilter)
{
    if (!grid)
        return;
    grid->setTitleButtons(titleButtons);
    grid->view()->setTextElideMode(endEllipsis ? Qt::ElideRight : Qt::ElideNone);
    grid->setTitleFilterVisible(titleFilter);
    ClientDataSet* ds = grid->dataSet();
    if (!ds)
        return;
    for (const GridColumn& column : grid->model()->columns()) {
        // A column without a field, or with one the data set lacks, keeps its formats.
        const int fi = column.field.isEmpty() ? -1 : ds->fieldIndex(column.field);
        if (fi < 0)
            continue;
        const FieldInfo& f = ds->field(fi);
        if (f.isNumeric())
            ds->setEditFormat(f.name(), QStringLiteral("0"));
        if (f.isNumeric() || f.def.type == FieldType::DateTime || f.def.type == FieldType::Date)
            ds->setDisplayFormat(f.name(), LookFormat(column.look, f.def.type));
    }
}

void GridBeginLayout(DataGrid* grid)
{
    if (!grid)
        return;
    // The nesting depth lives in a property of the grid itself; a property not yet set reads as 0.
    // Two nested batches go 0, 1, 2, 1, 0, and updates are switched off at the first step and on
    // again at the last.
    const int depth = grid->property(kLayoutDepth).toInt();
    grid->setProperty(kLayoutDepth, depth + 1);
    if (depth == 0)
        grid->setUpdatesEnabled(false);
}

void GridEndLayout(DataGrid* grid)
{
    if (!grid)
        return;
    const int depth = grid->property(kLayoutDepth).toInt();
    // An end without a beginning is ignored, so the depth cannot become negative.
    if (depth <= 0)
        return;
    grid->setProperty(kLayoutDepth, depth - 1);
    if (depth == 1) {
        grid->setUpdatesEnabled(true);
        grid->update();
    }
}

} // namespace qrt::client
