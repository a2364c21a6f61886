#pragma once

// Leading columns of a grid that stay in place while the rest scroll
// sideways: an overlay view over the grid's left edge sharing its model and
// selection, following hidden, moved and resized columns and the vertical
// scroll; a click there moves the grid's current cell, a title click sorts.

#include <QObject>
#include <QPointer>

class QTableView;

namespace qrt::client {

class DataGrid;

class GridFrozenColumns : public QObject {
    Q_OBJECT

public:
    explicit GridFrozenColumns(DataGrid* grid);

    // The leading visible columns (in the grid's order) kept in place; 0 for none.
    void setCount(int count);
    int count() const { return m_count; }
    // The overlay that shows them; hidden while there are none, or while they
    // would cover the whole view.
    QTableView* view() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void layout();

    QPointer<DataGrid> m_grid;
    QPointer<QTableView> m_overlay; // a child of the grid's view, gone with it
    int m_count = 0;
    bool m_laying = false;
};

} // namespace qrt::client
