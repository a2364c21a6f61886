#pragma once

// The banded tree of the goods and counterparty reports over a data set:
// nodes from each row's node key and parent key (goods rows, whose node key
// is -1, keyed by their goods id), rows a filter hides left out, numbers in
// the column's format, row colours and images, the walk that finds a node
// again after a re-read, and the tree's popup menu, export and preview.

#include "BandedTree.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;

namespace qrt::client {

class ClientDataSet;
class RecordRef;

struct DataTreeColumn {
    QString field;
    QString caption;
    int band = 0;
    bool visible = true;
    QString format = {}; // number format ("0.00", "0.##"); empty: as the value shows
    QString footerField = {}; // the footer sums this field over every row; empty: no footer
};

// The object a re-read looks for: -13 stands for none.
struct TreeSpot {
    qint64 object = -13;
    qint64 parent = -13;
};

class TDataTree : public TBandedTree {
    Q_OBJECT

public:
    explicit TDataTree(QWidget* parent = nullptr);
    ~TDataTree() override;

    // The data set and its key fields; goodsField may be empty (no goods rows).
    void bind(ClientDataSet* ds, const QString& nodeField, const QString& parentField, const QString& goodsField);
    void setDataColumns(const QList<TreeBand>& bands, const QList<DataTreeColumn>& columns);
    const QList<DataTreeColumn>& dataColumns() const { return m_dataColumns; }
    void setColumnFormat(const QString& field, const QString& format);
    int columnOf(const QString& field) const;

    // Keeps the columns' widths, order and visibility under the key (below
    // the client's root): read now, after the columns are set; written when
    // the tree goes.
    void keepLayout(const QString& key);

    // A click on a column header sorts the nodes by it (again: the other way).
    void enableHeaderSort();
    // The order every build keeps (siblings by the field); empty field: the rows' order.
    void setSortField(const QString& field, Qt::SortOrder order);

    // Builds the nodes from the data set's rows (none when it is closed).
    void rebuild();

    // False hides a row; nullptr: every row shows.
    std::function<bool(const RecordRef& row)> rowShown;
    // The background of a row's cells; invalid: the default.
    std::function<QColor(const RecordRef& row, bool topLevel)> rowColour;
    // The image of a row (-1 none): 0 goods, 1 counterparty, 2 category, 3 group.
    std::function<int(const RecordRef& row, bool topLevel)> rowImage;

    // The current node; invalid when none.
    QModelIndex current() const;
    void setCurrent(const QModelIndex& node);
    // A field of the node's row; Null without a row.
    QVariant value(const QModelIndex& node, const QString& field) const;
    QVariant currentValue(const QString& field) const { return value(current(), field); }
    bool hasChildren(const QModelIndex& node) const;

    // The current node's object and its key: Null and -1 read as -13.
    TreeSpot spot(const QString& objectField, const QString& keyField) const;
    // Collapses the top nodes and stands on the first node, depth first,
    // whose object field equals the spot's object, else whose key field
    // equals its key; with ancestors expanded. False when none matches.
    bool locate(const TreeSpot& spot, const QString& objectField, const QString& keyField);
    // Collapses all and expands the first top node one level (current when asked).
    void collapseToFirst(bool makeCurrent);
    void expandBranch(const QModelIndex& node, bool expand);

    // The popup menu: "Открыть ветку", "Закрыть ветку", separator, "Открыть
    // все", "Закрыть все", separator, the extra actions (a separator after
    // them), "Экспортировать ветку"; enabled as the current node allows.
    QMenu* popupMenu() const { return m_menu; }
    QAction* aExpBranch = nullptr;
    QAction* aClpsBranch = nullptr;
    QAction* aExpAll = nullptr;
    QAction* aClpsAll = nullptr;
    QAction* aExportBranch = nullptr;
    void addMenuActions(const QList<QAction*>& actions, bool atTop = false);
    void updateMenu();

    // The tree or the current branch in a new workbook with the title.
    QString exportAll(const QString& title) const;
    QString exportBranch(const QString& title) const;
    // The print preview of the shown nodes under the title.
    void preview(const QString& title, bool landscape);

signals:
    // The current node changed (invalid when none).
    void nodeChanged(const QModelIndex& node);

private:
    int rowOf(const QModelIndex& node) const;
    // The sum of the column's footer field over every row, to the kopeck.
    QVariant footerOf(int column) const;
    void decorate(const QModelIndex& parent);

    ClientDataSet* m_ds = nullptr;
    QString m_nodeField;
    QString m_parentField;
    QString m_goodsField;
    QList<DataTreeColumn> m_dataColumns;
    QMenu* m_menu = nullptr;
    QAction* m_extraEnd = nullptr;
    QString m_sortField;
    QString m_layoutKey;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// Every node of the tree depth first, in tree order.
QList<QModelIndex> TreeNodes(const QAbstractItemModel& model);

} // namespace qrt::client
