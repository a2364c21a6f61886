#pragma once

// A read-only tree over flat rows that name their parent: a row whose parent
// field holds the key of another row hangs under it, any other row is at the
// top. Rows keep their order among their siblings. Each row keeps the values
// of the fields it was read with; a display function turns them into cells.

#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace qrt::client {

class ClientDataSet;

class TKeyParentModel : public QAbstractItemModel {
    Q_OBJECT

public:
    struct Node {
        QVariantList values; // by field, in the order of fields()
        int parent = -1; // index of the parent node, -1 at the top
        QVector<int> children;
    };
    // The cell of a node: its column and role; an invalid value leaves the cell empty.
    using Display = std::function<QVariant(const TKeyParentModel& model, const Node& node, int column, int role)>;

    explicit TKeyParentModel(QObject* parent = nullptr);

    void setColumns(const QStringList& captions);
    void setDisplay(Display display) { m_display = std::move(display); }
    // Replaces every row by the data set's rows; key and parent name fields
    // of the data set (a row with an empty key has no children).
    void load(const ClientDataSet& rows, const QString& keyField, const QString& parentField);

    const QStringList& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    // A node's value of a field; Null for an unknown field.
    QVariant value(const Node& node, const QString& field) const;
    QVariant value(const QModelIndex& index, const QString& field) const;
    const Node* node(const QModelIndex& index) const;
    int nodeCount() const { return int(m_nodes.size()); }
    // The index of node n (column 0).
    QModelIndex indexOfNode(int n) const;
    // Node numbers in display order (depth first), the first for which pred holds.
    int findNode(const std::function<bool(const Node&)>& pred) const;
    // Takes a node with everything under it out of the tree.
    void removeNode(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QVector<int>& childrenOf(int node) const;
    int nodeOf(const QModelIndex& index) const { return index.isValid() ? int(index.internalId()) : -1; }

    QStringList m_captions;
    QStringList m_fields;
    mutable QHash<QString, int> m_index; // field name as asked -> its index
    QVector<Node> m_nodes;
    QVector<int> m_top;
    Display m_display;
};

} // namespace qrt::client
