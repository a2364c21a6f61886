#pragma once

// The direct children of one node of another tree as a flat, read-only
// list. The items show the source nodes' objects without owning them; a
// double click selects the matching child in the source tree.

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class TfTreeChItem : public QWidget {
    Q_OBJECT

public:
    explicit TfTreeChItem(QWidget* parent = nullptr);

    // Lists the children of the node (nothing for none).
    void ShowChildren(QTreeWidgetItem* node);
    // Selects the source child of the selected item's index, when there is one.
    void tvChildDblClick();
    QVariant GetSelectedText() const;
    // The id of the selected item's category; an empty text for other items.
    QVariant GetSelectedID() const;
    QVariant GetItemID(int index) const;

    QTreeWidget* tvChild = nullptr;

private:
    QPointer<QTreeWidget> m_source;
};

} // namespace qrt::client
