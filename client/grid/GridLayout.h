#pragma once

// Grid layouts kept in the settings store, and sorting a list by one of its
// columns (a click on the column's title).

#include <QString>

namespace qrt::client {

class ClientDataSet;
class DataGrid;

// Column widths by field name ("Column_" + field) and the sort index.
void SaveGridLayout(const DataGrid* grid, const QString& key);
void LoadGridLayout(DataGrid* grid, const QString& key);

// Column widths, visibility and positions by title caption ("Column_",
// "VisibleColumn_", "IndexColumn_" + caption) and the sort index.
void SaveGridEhLayout(const DataGrid* grid, const QString& key);
void LoadGridEhLayout(DataGrid* grid, const QString& key);

// Sort state of a field: 0 not sorted by it, 1 descending, 2 ascending.
int GetCDSSortState(const ClientDataSet& dataSet, const QString& field);
int GetFieldSortState(const ClientDataSet& dataSet, const QString& field);

// Sorts by the field through the index "ix" + field, ascending, or descending
// when the data set is already sorted ascending by exactly this field. A
// calculated field drops the current index and gets none. Errors are ignored.
void SortCDSByField(ClientDataSet& dataSet, const QString& field);
void SortByField(ClientDataSet& dataSet, const QString& field);

// Sorts the grid's data set by the column's field, keeping the record with the
// same key value and the horizontal scroll position.
void SortGridEhColumn(DataGrid* grid, int column, const QString& keyField);

// The standard look of a grid: titles as sort buttons, ellipsis on cut
// texts, the title filter row; every numeric and date field of its columns
// shows the format of its column's look (ValueFormats.h), numbers edit as "0".
void SetupGridEh(DataGrid* grid, bool endEllipsis, bool titleButtons, bool titleFilter);

// A batch of layout changes: the grid is not redrawn until the batch ends; nests.
void GridBeginLayout(DataGrid* grid);
void GridEndLayout(DataGrid* grid);

} // namespace qrt::client
