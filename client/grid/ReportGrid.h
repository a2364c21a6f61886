#pragma once

// The string grid of the report windows: cells of text with a small integer
// tag (and an optional object or image) each, merged areas with a base cell,
// fixed header rows at the top, row groups that fold under their first row,
// and several separate cell selections. Rows and columns from 0; column 0
// carries the groups' fold buttons.
//
// Look: the fixed rows are a header (bold, light grey); the data rows after
// the first alternate between the tooltip colour (odd) and white (even); a
// row whose column-1 cell has tag 1 is grey (215) and bold; a cell whose tag
// is not 0 is bold; rows inside a group under its head are light grey (238).
// Tag 2 aligns a cell left, 3 right, 4 centre; every cell is centred
// vertically.

#include <QHash>
#include <QList>
#include <QRect>
#include <QTableView>
#include <QVariant>

#include <functional>

class QAbstractTableModel;

namespace qrt::client {

class ReportGridModel;

// The background of a grey row and of a row inside a group.
inline constexpr QRgb kReportGreyRow = 0xFFD7D7D7;
inline constexpr QRgb kReportGroupRow = 0xFFEEEEEE;

class TReportGrid : public QTableView {
    Q_OBJECT

public:
    explicit TReportGrid(QWidget* parent = nullptr);
    ~TReportGrid() override;

    // Clears every cell, merge, object, group and row height; keeps the size.
    void clearCells();
    void setRowCount(int rows);
    void setColumnCount(int columns);
    int rowCount() const;
    int columnCount() const;
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }
    bool isFixedRow(int row) const { return row < m_fixedRows; }
    // Leading columns the export and the print leave out.
    void setFixedColumns(int columns) { m_fixedColumns = columns; }
    int fixedColumns() const { return m_fixedColumns; }
    // The default height of new rows (pixels).
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const { return m_defaultRowHeight; }

    // Cell changes between beginUpdate and the matching endUpdate reach the
    // view once, at the end (a grid filled cell by cell repaints once); rows
    // are shown, hidden and sized for their groups and heights then too.
    void beginUpdate();
    void endUpdate();
    class UpdateBlock {
    public:
        explicit UpdateBlock(TReportGrid& grid)
            : m_grid(grid)
        {
            m_grid.beginUpdate();
        }
        ~UpdateBlock() { m_grid.endUpdate(); }
        UpdateBlock(const UpdateBlock&) = delete;
        UpdateBlock& operator=(const UpdateBlock&) = delete;

    private:
        TReportGrid& m_grid;
    };

    void setCell(int row, int column, const QString& text, int tag = 0);
    QString cellText(int row, int column) const;
    // The text shown in the cell: that of the base cell of its merged area.
    QString displayText(int row, int column) const;
    void setTag(int row, int column, int tag);
    int tag(int row, int column) const;
    // A value a window attaches to a cell (its row's operation, say).
    void setObject(int row, int column, const QVariant& object);
    QVariant object(int row, int column) const;
    // An image of the window's image list; -1 none.
    void setImage(int row, int column, int image);
    int image(int row, int column) const;
    // Paints an image index as the window wants it (nullptr: no images).
    void setImageSource(std::function<QIcon(int image)> source);

    // Merges the area of rows × columns from (row, column), its base cell.
    void mergeCells(int row, int column, int rows, int columns);
    // The base cell of the area the cell lies in (the cell itself when not merged).
    QPoint baseCell(int row, int column) const;
    bool inHorizontalMerge(int row, int column) const;
    bool inVerticalMerge(int row, int column) const;
    bool isBaseCell(int row, int column) const;

    // Row heights: 0 hides a row for good (printing and export still see it).
    void setGridRowHeight(int row, int height);
    int gridRowHeight(int row) const;
    void autoSizeRows();
    void autoSizeColumn(int column, int padding = 0);
    void autoSizeColumns(int padding = 0);

    // Row groups: a head and the rows under it; collapsed groups hide them.
    void addRowGroup(int headRow, int lastRow);
    void clearRowGroups();
    int rowGroupCount() const { return int(m_groups.size()); }
    bool isGroupHead(int row) const;
    bool inGroupBody(int row) const;
    bool isGroupExpanded(int headRow) const;
    void setGroupExpanded(int headRow, bool expanded);
    void expandAll();
    void collapseAll();

    // The selected cells, each once, row by row.
    QList<QPoint> selectedCells() const; // x column, y row
    // Makes the row current (its first non-fixed column); nothing for a bad row.
    void setCurrentRow(int row);
    int currentRow() const;

signals:
    void groupToggled(int headRow, bool expanded);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    struct Group {
        int head;
        int last;
        bool expanded;
    };
    const Group* groupOf(int headRow) const;
    void applyRowVisibility();
    void forgetSpans();
    static quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    ReportGridModel* m_model;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    int m_defaultRowHeight = 21;
    QList<int> m_heights; // -1: default
    bool m_visibilityPending = false;
    QList<Group> m_groups;
    QList<QRect> m_spans; // x column, y row
    QHash<quint64, int> m_spanOf; // cell -> index into m_spans
};

} // namespace qrt::client
