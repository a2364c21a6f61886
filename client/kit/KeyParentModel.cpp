/*
 * Turns the flat rows of a data set into a tree model by matching each row's parent value to
 * another row's key. load copies the rows into m_nodes and links them by their positions there;
 * m_top and the children lists hold these numbers, and each model index carries one as its
 * internal id. The lookups and the Qt model methods all walk these lists, while the text and look
 * of a cell come from the m_display callback. The model is a snapshot: later changes of the data
 * set show only after another load.
 */
#include "KeyParentModel.h"

#include "ClientDataSet.h"
#include "QrtValue.h"

#include <QHash>

namespace qrt::client {

TKeyParentModel::TKeyParentModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

void TKeyParentModel::setColumns(const QStringList& captions)
{
    // The column count follows from the captions, so attached views need a full reset.
    beginResetModel();
    m_captions = captions;
    endResetModel();
}

void TKeyParentModel::load(const ClientDataSet& rows, const QString& keyField, const QString& parentField)
{
    beginResetModel();
    m_nodes.clear();
    m_top.clear();
    m_fields = rows.fieldNames();
    // The cached positions belong to the previous field list and would point at wrong columns
    // after a load with other fields.
    m_index.clear();
    const int key = m_fields.indexOf(keyField);
    const int parent = m_fields.indexOf(parentField);
    QHash<QString, int> byKey;
    QVector<QVariant> parents;
    rows.forEachRow([&](const RecordRef& row) {
        Node n;
        n.values.reserve(m_fields.size());
        for (const QString& f : std::as_const(m_fields))
            n.values.append(row.value(f));
        // Keys are compared as text, so numbers of different integer types still match. Of rows
        // with the same key, the last one gets the children.
        if (key >= 0 && !isNullish(n.values.at(key)))
            byKey.insert(n.values.at(key).toString(), int(m_nodes.size()));
        parents.append(parent >= 0 ? n.values.at(parent) : QVariant());
        m_nodes.append(std::move(n));
    });
    // Linking waits until all rows are read, so a child may come before its parent.
    for (int i = 0; i < m_nodes.size(); ++i) {
        const QVariant& p = parents.at(i);
        const int owner = isNullish(p) ? -1 : byKey.value(p.toString(), -1);
        // A row goes to the top level when its parent is empty, not loaded or the row itself. With
        // key and parent pairs (1, none), (2, 1), (3, 9), row 2 goes under row 1, and rows 1 and 3
        // stand at the top.
        if (owner >= 0 && owner != i) {
            m_nodes[i].parent = owner;
            m_nodes[owner].children.append(i);
        } else {
            m_top.append(i);
        }
    }
    endResetModel();
}

int TKeyParentModel::fieldIndex(const QString& name) const
{
    if (const auto it = m_index.constFind(name); it != m_index.constEnd())
        return it.value();
    int found = -1;
    for (int i = 0; i < m_fields.size() && found < 0; ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    // Misses are cached as -1 too, so an unknown name is searched for only once per load.
    m_index.insert(name, found);
    return found;
}

QVariant TKeyParentModel::value(const Node& node, const QString& field) const
{
    const int i = fieldIndex(field);
    return i >= 0 && i < node.values.size() ? node.values.at(i) : QVariant();
}

QVariant TKeyParentModel::value(const QModelIndex& index, const QString& field) const
{
    const Node* n = node(index);
    return n ? value(*n, field) : QVariant();
}

const TKeyParentModel::Node* TKeyParentModel::node(const QModelIndex& index) const
{
    const int n = nodeOf(index);
    return n >= 0 && n < m_nodes.size() ? &m_nodes.at(n) : nullptr;
}

const QVector<int>& TKeyParentModel::childrenOf(int node) const
{
    return node < 0 ? m_top : m_nodes.at(node).children;
}

QModelIndex TKeyParentModel::indexOfNode(int n) const
{
    if (n < 0 || n >= m_nodes.size())
        return {};
    // The row is the position among the siblings. A node taken out by removeNode is no longer in
    // that list and gives an invalid index.
    const int row = int(childrenOf(m_nodes.at(n).parent).indexOf(n));
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(n));
}

// Searches depth first, a node before its children, and gives the number of the first match or -1.
// Removed nodes are not reached, as the walk starts from the top list.
int TKeyParentModel::findNode(const std::function<bool(const Node&)>& pred) const
{
    std::function<int(const QVector<int>&)> walk = [&](const QVector<int>& level) {
        for (int n : level) {
            if (pred(m_nodes.at(n)))
                return n;
            const int below = walk(m_nodes.at(n).children);
            if (below >= 0)
                return below;
        }
        return -1;
    };
    return walk(m_top);
}

// The node is only unlinked from its level and stays in m_nodes with its subtree. Erasing it would
// shift the numbers of later nodes, which the indexes and children lists refer to.
void TKeyParentModel::removeNode(const QModelIndex& index)
{
    const int n = nodeOf(index);
    if (n < 0)
        return;
    const int owner = m_nodes.at(n).parent;
    QVector<int>& level = owner < 0 ? m_top : m_nodes[owner].children;
    const int row = int(level.indexOf(n));
    if (row < 0)
        return;
    // Must come before the list changes: views still read the old rows at this point.
    beginRemoveRows(index.parent(), row, row);
    level.remove(row);
    endRemoveRows();
}

QModelIndex TKeyParentModel::index(int row, int column, const QModelIndex& parent) const
{
    const QVector<int>& level = childrenOf(nodeOf(parent));
    if (row < 0 || row >= level.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, quintptr(level.at(row)));
}

QModelIndex TKeyParentModel::parent(const QModelIndex& child) const
{
    const int n = nodeOf(child);
    if (n < 0)
        return {};
    return indexOfNode(m_nodes.at(n).parent);
}

int TKeyParentModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children; otherwise each cell of a row would show the
    // same subtree.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(childrenOf(nodeOf(parent)).size());
}

int TKeyParentModel::columnCount(const QModelIndex&) const
{
    return int(m_captions.size());
}

QVariant TKeyParentModel::data(const QModelIndex& index, int role) const
{
    const Node* n = node(index);
    // Until a display callback is set, cells are empty.
    if (!n || !m_display)
        return {};
    return m_display(*this, *n, index.column(), role);
}

QVariant TKeyParentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return {};
}

} // namespace qrt::client
