#pragma once

// The goods category tree of one business, or of every business of the
// user: levels are read from the server when first needed, categories are
// created, changed and deleted through the category card, and the path down
// to any category opens by its id. The goods list and the category picker
// embed it and follow its selection through nodeChanged.

#include "ClientDataSet.h"
#include "SharedHelpers.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QColor;
class QFont;
class QIcon;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class TfWareCtgTree : public QWidget {
    Q_OBJECT

public:
    // The id of the node "Не проверенные"; "Все товары" has a Null id.
    static constexpr int kUnchecked = -13;
    static constexpr int kAllBusinesses = -13;
    // The item data role that holds a node's object.
    static constexpr int kObjectRole = Qt::UserRole + 1;

    explicit TfWareCtgTree(QWidget* parent = nullptr);
    ~TfWareCtgTree() override;

    // Rebuilds the whole tree, then selects the category.
    void LoadTree(const QVariant& ctgToSelect, const QVariant& business, bool hostFlag1, bool hostFlag2,
        const QVariant& disabledFilter);
    // Reloads the children of the node, or the whole tree without a node.
    void RefreshNode(const QVariant& ctgToSelect, QTreeWidgetItem* node, bool expand);
    // Opens the path to the category and selects it.
    bool SelectCategory(const QVariant& id);
    // The selected category's id; Null for any other node.
    QVariant GetCtgID() const;
    // The business of the selected node, else the business shown.
    QVariant GetNodeBsnID() const;
    // The selected category's name; empty for any other node.
    QVariant GetCtgName() const;
    // The category that, with everything below it, is marked in later loads.
    void SetMarkedCtg(const QVariant& id);
    QVariant business() const { return m_business; }

    // The object of a node: a TDBObjectParented for categories and the two
    // special nodes, a TBsnObj for businesses; nullptr for none.
    static TDBObj* nodeObject(const QTreeWidgetItem* node);
    static TDBObjectParented* nodeCategory(const QTreeWidgetItem* node);
    // A category with an id of 0 or above (never a special node).
    static bool isRealCategory(const QTreeWidgetItem* node);

    // Drawing of a host after the frame's own (the picker greys nodes).
    using NodeStyleHook = std::function<void(const TDBObj* object, QFont& font, QColor& color)>;
    void setNodeStyleHook(NodeStyleHook hook) { m_styleHook = std::move(hook); }
    const NodeStyleHook& nodeStyleHook() const { return m_styleHook; }

    QToolBar* ToolBar = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QAction* aNew = nullptr;
    QAction* aNewChild = nullptr;
    QAction* aNewMore = nullptr;
    QAction* aProp = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefreshe = nullptr;

signals:
    // The selection changed, after the frame's own handling.
    void nodeChanged(QTreeWidgetItem* node);

private:
    struct NodeIcons;

    void TreeView1Change(QTreeWidgetItem* node);
    void loadBusinesses();
    void loadLevel(QTreeWidgetItem* node, const QVariant& business, const QVariant& parentId);
    void loadOnDemand(QTreeWidgetItem* node);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, TDBObj* object);
    QIcon nodeIcon(const TDBObj* object, bool expanded) const;
    QTreeWidgetItem* findCategory(const QList<QTreeWidgetItem*>& nodes, const QVariant& id, bool deep) const;
    QList<QTreeWidgetItem*> topNodes() const;
    void selectNode(QTreeWidgetItem* node);

    void aNewExecute();
    void aNewChildExecute();
    void aPropExecute();
    void aDelExecute();
    void aRefresheExecute();

    ClientDataSet m_cdsCtg;
    QVariant m_business;
    QVariant m_disabled;
    bool m_hostFlag1 = false;
    bool m_hostFlag2 = false;
    QVariant m_marked;
    QList<TBsnObj> m_bsnList;
    NodeStyleHook m_styleHook;
    std::unique_ptr<NodeIcons> m_icons;
};

// Two ids compare equal when both are Null or both hold the same number.
bool SameId(const QVariant& a, const QVariant& b);

} // namespace qrt::client
