#pragma once

// The window "Перечень значений": the distinct values of one column of a
// grid, with a filter strip of its own.

#include "ClientDataSet.h"

#include <QWidget>

class QPushButton;

namespace qrt::client {

class DataGrid;
class TEhGridFilter;

class TfValueList : public QWidget {
    Q_OBJECT

public:
    explicit TfValueList(const QString& caption);
    ~TfValueList() override;

    // Fills the list from the field of the source data set's current view.
    void fill(const ClientDataSet& source, const QString& field);

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }
    TEhGridFilter* filter() const { return m_filter; }
    QPushButton* excelButton() const { return m_excel; }
    QPushButton* closeButton() const { return m_close; }

    // Sends the list to Excel without a title.
    void exportToExcel();

private:
    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
    TEhGridFilter* m_filter = nullptr;
    QPushButton* m_excel = nullptr;
    QPushButton* m_close = nullptr;
};

// Opens the window for the field's column (not modal; it frees itself when
// closed). nullptr when the field belongs to no open data set. Errors reach
// the caller after the window is freed.
TfValueList* ShowColumnValues(const ClientDataSet* source, const QString& field, const QString& caption);

} // namespace qrt::client
