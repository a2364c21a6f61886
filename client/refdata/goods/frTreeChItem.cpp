/*
 * Copies the children of a tree node into a flat list and maps a double click back to the source
 * tree by row index. ShowChildren remembers the source tree and copies text, icon and object
 * pointer of each child in order. The id getters then read the category through the copied
 * pointer, so the list must be filled again or emptied before the source frees its objects.
 */
#include "frTreeChItem.h"

#include "ActionGuard.h"
#include "frWareCtgTree.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

TfTreeChItem::TfTreeChItem(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fTreeChItem"));
    tvChild = new QTreeWidget(this);
    tvChild->setObjectName(QStringLiteral("tvChild"));
    tvChild->setHeaderHidden(true);
    tvChild->setRootIsDecorated(false);
    tvChild->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvChild);
    connect(
        tvChild, &QTreeWidget::itemDoubleClicked, this, [this] { ActionGuard::run([this] { tvChildDblClick(); }); });
}

void TfTreeChItem::ShowChildren(QTreeWidgetItem* node)
{
    // Painting is held back while the items are replaced and must be switched on again at the end.
    tvChild->setUpdatesEnabled(false);
    tvChild->clear();
    m_source = node ? node->treeWidget() : nullptr;
    if (node) {
        // The items share the source's drawing and objects; the objects stay the source's.
        if (m_source)
            tvChild->setItemDelegate(m_source->itemDelegate());
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            auto* item = new QTreeWidgetItem(tvChild);
            item->setText(0, child->text(0));
            item->setIcon(0, child->icon(0));
            item->setData(0, TfWareCtgTree::kObjectRole, child->data(0, TfWareCtgTree::kObjectRole));
        }
    }
    tvChild->setUpdatesEnabled(true);
}

void TfTreeChItem::tvChildDblClick()
{
    QTreeWidgetItem* item = tvChild->currentItem();
    // m_source is a QPointer and turns null when the source tree is destroyed, so a later double
    // click does nothing.
    QTreeWidgetItem* sourceNode = m_source ? m_source->currentItem() : nullptr;
    if (!item || !sourceNode)
        return;
    // Rows were copied in child order, so row 2 here is child 2 of the source's current node; this
    // relies on that node still being the one shown. The range test covers a source that has fewer
    // children by now.
    const int index = tvChild->indexOfTopLevelItem(item);
    if (index < sourceNode->childCount())
        m_source->setCurrentItem(sourceNode->child(index));
}

QVariant TfTreeChItem::GetSelectedText() const
{
    const QTreeWidgetItem* item = tvChild->currentItem();
    return item ? item->text(0) : QString();
}

QVariant TfTreeChItem::GetSelectedID() const
{
    QTreeWidgetItem* item = tvChild->currentItem();
    // With no current item the answer is an empty text rather than Null, the same as GetItemID
    // gives for an item without a category.
    return item ? GetItemID(tvChild->indexOfTopLevelItem(item)) : QVariant(QString());
}

QVariant TfTreeChItem::GetItemID(int index) const
{
    const QTreeWidgetItem* item = tvChild->topLevelItem(index);
    if (const TDBObjectParented* ctg = TfWareCtgTree::nodeCategory(item))
        return ctg->ID;
    return QString();
}

} // namespace qrt::client
