#pragma once

// "Переиндексация таблиц": how fragmented the indexes of nine busy tables
// are, and the rebuilding of the marked ones. The server measures and
// rebuilds; the dialog sends only the fixed table names of its list.

#include "ClientDataSet.h"

#include <QDialog>

class QPushButton;

namespace qrt::client {

class DataGrid;

class TTableReIndex : public QDialog {
    Q_OBJECT

public:
    explicit TTableReIndex(QWidget* owner = nullptr);

    // Asks the fragmentation of every table and marks those above 0.
    void measure();
    // Rebuilds the marked tables, measures again and says so.
    void reindexClick();
    // Switches the mark of the current row.
    void toggleMark();

    ClientDataSet* rows() { return &m_rows; }
    DataGrid* grid = nullptr;
    QPushButton* btReIndex = nullptr;
    QPushButton* btClose = nullptr;

private:
    ClientDataSet m_rows;
};

void ShowTableReIndex();

} // namespace qrt::client
