#pragma once

// Export of a grid's visible columns to a new workbook opened for the user,
// and the selection tools of the grids (selected cells as text, their sum).

#include "DataPacket.h"

#include <QList>
#include <QString>
#include <QVariant>

class QTableView;
class QWidget;

namespace qrt::client {

class ClientDataSet;
class DataGrid;

struct ExportColumn {
    QString title; // "A|B": levels of a banded title
    QString fieldName; // empty: the column shows no field
    FieldType type = FieldType::String;
    QString displayFormat;
    bool verticalTitle = false;
    bool hasTextHook = false; // shows a text of its own in place of the field's
    bool footerIsSum = false; // its footer shows the sum of its values
};

// What an export reads: the visible columns in their order and the rows.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual bool isOpen() const = 0;
    virtual QList<ExportColumn> columns() const = 0;
    virtual int rowCount() const = 0;
    // By row and by index into columns().
    virtual QVariant value(int row, int column) const = 0;
    virtual QString displayText(int row, int column) const = 0;
    virtual int footerRowCount() const { return 0; }
    virtual QString footerText(int /*footerRow*/, int /*column*/) const { return {}; }
    // Around the export: remember the record and hold the controls back,
    // then find the record again and release them.
    virtual void beginExport() { }
    virtual void endExport() { }
};

// The fields of a client data set that are visible, titled by their labels.
class DataSetExportSource : public ExportSource {
public:
    explicit DataSetExportSource(ClientDataSet& ds);
    bool isOpen() const override;
    QList<ExportColumn> columns() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString displayText(int row, int column) const override;
    void beginExport() override;
    void endExport() override;

protected:
    ClientDataSet& m_ds;
    QList<int> m_fields;
    QVariant m_saved;
};

// The visible columns of a data grid with its titles and footers.
class DataGridExportSource : public ExportSource {
public:
    explicit DataGridExportSource(DataGrid& grid);
    bool isOpen() const override;
    QList<ExportColumn> columns() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString displayText(int row, int column) const override;
    int footerRowCount() const override;
    QString footerText(int footerRow, int column) const override;
    void beginExport() override;
    void endExport() override;

private:
    DataGrid& m_grid;
    QList<int> m_cols; // grid columns exported
    QVariant m_saved;
};

// Exports with banded titles merged, rows, and the "Итого" row when the
// source has exactly one footer row. Returns the file written (empty when
// the source is not open). Failures raise "Произошла ошибка при выгрузке
// данных в Excel" with the reason on the next line.
QString GridEhToExcel(ExportSource& source, const QString& title, QWidget* owner = nullptr);
QString GridEhToExcel(DataGrid& grid, const QString& title);
// The plain form: one title row, rows, no totals.
QString ExportToExcel(ExportSource& source, const QString& title);

// --- selection -------------------------------------------------------------------

struct GridSelection {
    enum Kind { None, Rows, Rect, Columns, All };
    Kind kind = None;
    QList<int> rows; // Rows: in the selection's order
    int top = 0, bottom = -1, left = 0, right = -1; // Rect (grid columns)
    QList<int> columns; // Columns
};

// A grid as the selection tools see it; columns are all grid columns.
class SelectionSource {
public:
    virtual ~SelectionSource() = default;
    virtual int columnCount() const = 0;
    virtual bool columnVisible(int column) const = 0;
    virtual QString columnTitle(int column) const = 0;
    virtual bool columnNumeric(int column) const = 0;
    virtual int rowCount() const = 0;
    virtual int currentRow() const = 0;
    virtual int currentColumn() const = 0;
    virtual QString cellText(int row, int column) const = 0;
    virtual QVariant cellValue(int row, int column) const = 0;
    virtual int footerRowCount() const { return 0; }
    virtual QString footerText(int /*footerRow*/, int /*column*/) const { return {}; }
    virtual GridSelection selection() const = 0;
};

// A table view: its selection model gives the kind of selection.
class TableViewSelection : public SelectionSource {
public:
    explicit TableViewSelection(const QTableView& view);
    int columnCount() const override;
    bool columnVisible(int column) const override;
    QString columnTitle(int column) const override;
    bool columnNumeric(int column) const override;
    int rowCount() const override;
    int currentRow() const override;
    int currentColumn() const override;
    QString cellText(int row, int column) const override;
    QVariant cellValue(int row, int column) const override;
    GridSelection selection() const override;

protected:
    const QTableView& m_view;
};

// A data grid: marked rows are a row selection; footers come along.
class DataGridSelection : public TableViewSelection {
public:
    explicit DataGridSelection(const DataGrid& grid);
    QString columnTitle(int column) const override;
    bool columnNumeric(int column) const override;
    QVariant cellValue(int row, int column) const override;
    int footerRowCount() const override;
    QString footerText(int footerRow, int column) const override;
    GridSelection selection() const override;

private:
    const DataGrid& m_grid;
};

// Cells separated by tabs, rows by line breaks.
QString GetSelectionText(const SelectionSource& grid);
// The sum of the selected numbers; Null when there is none.
QVariant GetSelectionSum(const SelectionSource& grid, bool allowNonNumeric);

} // namespace qrt::client
