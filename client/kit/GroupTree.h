#pragma once

// The base of the group trees of reference data: the groups of one business,
// or of every business of the user under a node per business, with the
// special nodes "Без группы" (-1) first and "Полный список" (-2) last, nested
// groups under their parents, further special nodes a tree names after them,
// the tree's actions on a tool bar and a pop-up menu, and the list grid whose
// current row may be dropped onto a group or "Без группы". A tree declares how
// it reads its groups, how a node is titled, what its actions do and what a
// drop does.

#include "Rights.h"
#include "SharedHelpers.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class DataGrid;

// Ids of the special group-level nodes.
inline constexpr int kNoGroupNode = -1;
inline constexpr int kFullListNode = -2;
// The business id that stands for all businesses of the user.
inline constexpr int kAllBusinesses = -13;

// The object of a group-level node.
struct TNodeObj {
    QVariant id = -1; // group id; -1 "Без группы", -2 "Полный список"
    QString name;
    int count = 0;
    QVariant business;
    QVariant parent; // Null for a top-level group
    bool showInRoot = false;
    bool blocked = false; // may not be chosen (drawn grey)
};

// True for the id of a stored group (0 or more), false for special ids and Null.
bool IsGroupId(const QVariant& id);

// How a tree is loaded.
struct GroupTreeLoad {
    DataGrid* listGrid = nullptr; // drop source; none for pickers
    QVariant group; // the group to select
    QVariant business = -1;
    bool readOnly = false;
    bool toolBarVisible = true;
    bool showFullList = true;
    bool showNoGroup = true;
    QVariant userFilter = Right::None; // the right the business list asks for
    // A group that, with every group below it, may not be chosen; 0 or less none.
    QVariant excludedGroup;
    // Special nodes after "Полный список", by their negative ids.
    QList<int> extraNodes;
};

// The load of a tree from the loading routines' arguments.
GroupTreeLoad MakeGroupTreeLoad(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter,
    const QVariant& excludedGroup = QVariant());

class TGroupTreeFrame : public QWidget {
    Q_OBJECT

public:
    explicit TGroupTreeFrame(QWidget* parent = nullptr);
    ~TGroupTreeFrame() override;

    QTreeWidget* tree() const { return m_tree; }
    QToolBar* toolBar() const { return m_toolBar; }
    QMenu* popupMenu() const { return m_popup; }

    // Stores the options and rebuilds the tree when the business differs
    // from the loaded one; then selects the group.
    void loadTree(const GroupTreeLoad& load);
    // Stores the options and rebuilds the tree whatever was loaded; selects nothing.
    void reloadTree(const GroupTreeLoad& load);
    // The grid whose current row may be dropped onto the tree.
    void setListGrid(DataGrid* grid) { m_load.listGrid = grid; }
    // Delay of selectionChanged after the selection moves; 0 (the default) emits at once.
    void setChangeDelay(int ms);
    // The user's businesses of the last load for all businesses.
    const QList<TBsnObj>& loadedBusinessList() const { return m_bsnList; }
    // Rebuilds the loaded business with both special nodes and no user
    // filter and nothing excluded, keeping list grid, read-only flag and
    // tool bar; then selects the group that was selected.
    void refreshTree();
    // Reads the groups again with the settings of the last load, so that their
    // counts follow their members, and stands on the same node without telling
    // the hosts (their list is read again by whoever changed it).
    void recount();

    QVariant GetSelectedGroupID() const;
    QString GetSelectedGroupName() const;
    int GetSelectedBusinessID() const;
    // Null counts as -1; the first group-level node with the id, in tree order.
    void SelectGroup(const QVariant& id);

    // The selected group-level node; nullptr for a business node or none.
    const TNodeObj* selectedNode() const;
    // A stored group (not a special node) is selected.
    bool groupSelected() const;
    bool nodeSelected() const;
    // No group-level node is selected, or the selected one may not be chosen.
    bool IsSelectionBlocked() const;
    QVariant loadedBusiness() const { return m_business; }
    bool readOnly() const { return m_load.readOnly; }
    DataGrid* listGrid() const { return m_load.listGrid; }

    // Drop of the list grid's current row: accepted over a stored group or
    // "Без группы" of the row's business, coming from the list grid.
    bool canDropOn(QTreeWidgetItem* item, const QObject* source) const;
    void dropOn(QTreeWidgetItem* item);
    static const TNodeObj* nodeOf(const QTreeWidgetItem* item);

signals:
    // After the tree's own handling of a selection change.
    void selectionChanged();

protected:
    // --- what a tree declares ---------------------------------------------
    // The groups of one business in the provider's order.
    virtual QList<TNodeObj> readGroups(int business) = 0;
    virtual QString nodeText(const TNodeObj& node) const { return node.name; }
    // Groups placed under their parents (else flat, parents ignored).
    virtual bool nested() const { return false; }
    // The text of a special node: "Без группы", "Полный список" by default.
    virtual QString specialNodeText(int id) const;
    // Every further special node the tree has; a refresh shows them all.
    virtual QList<int> allExtraNodes() const { return {}; }
    // Moves the list grid's current row into the node's group.
    virtual void dropRow(const TNodeObj& node) = 0;
    // Enables the actions after a load or a selection change.
    virtual void updateActions() { }

    // An action of the tool bar and/or the pop-up menu, run in the action guard.
    QAction* addTreeAction(const QString& name, const QString& caption, std::function<void()> run);
    void updateAllActions();
    // Removes the selected node with its subtree.
    void removeSelectedNode();
    // For all businesses the root nodes come from the data module's full
    // business list instead of the list the right leaves.
    void setRootsFromFullList(bool on) { m_rootsFromFullList = on; }

private:
    void rebuild();
    void addGroupLevel(QTreeWidgetItem* under, int business);
    QTreeWidgetItem* addNode(QTreeWidgetItem* under, const TNodeObj& node);
    void addSpecialNode(QTreeWidgetItem* under, int id, int business);
    void selectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void showOpen(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    int businessOf(QTreeWidgetItem* item) const;
    void placeChildren(QTreeWidgetItem* under, const QList<TNodeObj>& groups, const QVariant& parent, int depth);
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct NodeIcons;
    std::unique_ptr<NodeIcons> m_icons;
    QTreeWidget* m_tree = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_popup = nullptr;
    GroupTreeLoad m_load;
    QVariant m_business = -1; // -1 at creation: a first load of -1 loads nothing
    QList<TBsnObj> m_bsnList;
    bool m_rootsFromFullList = false;
    QTimer* m_changeTimer = nullptr;
};

// The grid starts dragging its current row when the mouse moves with the
// left button held below the title row; group trees take the drop.
void EnableRowDrag(DataGrid* grid);

} // namespace qrt::client
