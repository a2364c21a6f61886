#pragma once

// The grid every list of the client uses: a table view over a client data
// set with one- or two-level titles, click-to-sort with markers, a title
// filter row, footer rows, check boxes, blocked and marked rows, per-cell
// drawing hooks; GridLayout keeps its layout in the settings store.

#include "DataSetModel.h"

#include <QPointer>
#include <QTableView>
#include <QWidget>

class QLineEdit;

namespace qrt::client {

class GridTableView;

class DataGrid : public QWidget {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSet(ClientDataSet* dataSet);
    ClientDataSet* dataSet() const { return m_ds; }
    DataSetModel* model() const { return m_model; }
    QTableView* view() const;

    void setColumns(const QList<GridColumn>& columns);

    void setReadOnly(bool on);
    // Several rows may be marked (Ctrl+click, Shift+click, Ctrl+A).
    void setMultiSelect(bool on) { m_multiSelect = on; }
    bool multiSelect() const { return m_multiSelect; }
    // A click on a title sorts by its column (Ctrl+click adds the column to the sort).
    void setTitleButtons(bool on) { m_titleButtons = on; }
    void setTitleFilterVisible(bool on);
    bool titleFilterVisible() const { return m_filterVisible; }
    void setFooterVisible(bool on);
    // The field that identifies a record; the first integer "id_" field when empty.
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const;
    void setCellStyleHook(CellStyleHook hook) { m_model->setCellStyleHook(std::move(hook)); }

    // Marked rows.
    QList<Bookmark> markedBookmarks() const { return m_model->markedBookmarks(); }
    int markedCount() const { return m_model->markedCount(); }
    void selectAll() { m_model->markAll(); }
    void clearMarks() { m_model->clearMarks(); }
    // Runs fn with the cursor on each marked row, or on the current row when
    // none is marked, with controls held back; the cursor returns afterwards.
    void forEachMarkedOrCurrent(const std::function<void()>& fn);

    // Sorting by a column, keeping the record and the horizontal scroll.
    void sortByColumn(int column, bool addToSort = false);

    // Title filters: what the user typed in each column's filter cell.
    void setColumnFilterText(int column, const QString& text);
    QString columnFilterText(int column) const;
    void clearTitleFilters();
    // Applies the typed filters to the data set; cells that cannot be read
    // are shown red and left out. "1=1" (every row) when none is typed.
    void applyTitleFilters();
    // The distinct texts of a column over the rows that pass the other
    // columns' filters, in the column's order. Cached while no filter is typed.
    QStringList filterValueList(int column);
    // Progress of long value lists: text, position, maximum; a maximum of 0 hides it.
    void setProgressHook(std::function<void(const QString&, int, int)> hook) { m_progress = std::move(hook); }

signals:
    void rowActivated(int row); // double click or Enter on a data row
    void currentRowChanged(int row);
    void titleFiltersApplied();
    // An action of the grid failed (a record could not be posted ...).
    void errorOccurred(const QString& text);

private:
    friend class GridTableView;
    void onCursorMoved(int row);
    void onViewRowChanged(int row);
    void onHeaderClicked(int logical);
    void rebuildFilterEditors();
    void layoutOverlays();
    void dropValueCache();

    QPointer<ClientDataSet> m_ds;
    DataSetModel* m_model = nullptr;
    ClientDataSet m_emptyDataSet;
    GridTableView* m_view = nullptr;
    QWidget* m_filterRow = nullptr;
    QWidget* m_footer = nullptr;
    QList<QLineEdit*> m_filterEdits;
    QStringList m_filterTexts;
    bool m_explicitColumns = false;
    bool m_multiSelect = true;
    bool m_titleButtons = true;
    bool m_filterVisible = false;
    bool m_footerVisible = false;
    bool m_syncing = false;
    QString m_keyField;
    QHash<int, QStringList> m_valueCache;
    std::function<void(const QString&, int, int)> m_progress;
    QList<QMetaObject::Connection> m_dsConnections;
};

} // namespace qrt::client
