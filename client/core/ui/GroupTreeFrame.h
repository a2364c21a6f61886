#pragma once

// The base of every group tree: the groups of one business, or one root node
// per business of the user with its groups beneath, special nodes that stand
// for sets of objects (negative ids), a tool bar and pop-up menu with
// "Создать", "Редактировать", "Удалить", "Обновить", and rows of list frames
// dropped onto a group. A tree declares how it reads its groups, how it
// stores them and which drops it takes; the group family of the server
// (xxx_Group_*_v2) serves trees that name their object kind.

#include "SharedHelpers.h"

#include <QDialog>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

// The object of a tree node: a group (id 0 or more), a special node (a
// negative id standing for a set of objects) or a business.
struct TNodeObj {
    QVariant id = -1;
    QString name;
    int count = 0;
    QVariant business;
    bool showInRoot = false;
    bool isBusiness = false;
};

// A row that a list drags onto a group tree: the list's kind (its frame
// class), the row's id and its business.
struct RowDrag {
    QString source;
    QVariant id;
    QVariant business;
};
QMimeData* MakeRowDragData(const RowDrag& drag);
std::optional<RowDrag> ReadRowDragData(const QMimeData* data);

// The dialog that asks for a group's name and the flag "Отображать в первом
// уровне баланса"; an empty name is refused with "Не введено название".
class TFrmuInputQuery_Grp : public QDialog {
    Q_OBJECT

public:
    explicit TFrmuInputQuery_Grp(QWidget* owner = nullptr);
    QLineEdit* edName = nullptr;
    QCheckBox* cbShowInRoot = nullptr;

private:
    void okClick();
};

// True on OK with the name and the flag; Cancel leaves both as they were.
bool InputGroupName(const QString& caption, QString& name, bool& showInRoot, QWidget* owner = nullptr);

class TGroupTreeFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAllBusinesses = -13;
    static constexpr int kNoGroup = -1;
    static constexpr int kFullList = -2;

    explicit TGroupTreeFrame(QWidget* parent = nullptr);

    QTreeWidget* OrgTreeView = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;

    // The selected node's object; nullptr when none is selected.
    const TNodeObj* selectedNode() const;
    // The selected group-level node's id (special ids included); -2 when none.
    QVariant GetGroupID() const;
    // The selected group-level node's name (without the count); empty when none.
    QString GetGroupName() const;
    // The business of the selected node: a group node's, a business node's
    // id; the loaded business when nothing is selected.
    QVariant GetBusinessID() const;
    // Null counts as -1. Selects the first group-level node in tree order
    // with the id and shows it; false (selection unchanged) when none has it.
    bool SelectGroup(const QVariant& id);
    // Delay of selectionChanged after the selection moves (50 ms); 0 emits at once.
    void setChangeDelay(int ms);
    QVariant loadedBusiness() const { return m_business; }
    // The user's businesses of the last load (for all businesses).
    const QList<TBsnObj>& loadedBusinessList() const { return m_bsnList; }
    // The nodes of the tree in tree order (tests and hosts).
    QList<const TNodeObj*> nodes() const;
    QString nodeText(const TNodeObj* node) const;

    void updateActions();

    // Whether a row dragged over the point of the tree's viewport may drop
    // there, and the drop itself (false when refused).
    bool canDropRow(const QMimeData* data, const QPoint& at) const;
    bool dropRowAt(const QMimeData* data, const QPoint& at);

signals:
    // The selection moved (after the change delay).
    void selectionChanged();

protected:
    struct SpecialNode {
        int id;
        QString text;
        bool beforeGroups;
    };

    // --- what a tree declares ---------------------------------------------
    // The groups of one business in the provider's order.
    virtual void readGroups(const QVariant& business, QList<TNodeObj>& groups) = 0;
    // "Обновить": loads again as the tree's own rules say.
    virtual void refresh() = 0;
    // Asks for the name (and the flag); the group-name dialog by default.
    virtual bool askGroupName(QString& name, bool& showInRoot);
    // The server side of the group; by default the group family for the
    // object kind set with setObjGroupKind.
    virtual bool groupNameFree(const QVariant& business, const QString& name, const QVariant& idReal);
    virtual int addGroup(const QVariant& business, const QString& name, bool showInRoot);
    virtual int editGroup(const QVariant& id, const QString& name, bool showInRoot);
    virtual int deleteGroup(const QVariant& id);
    // Whether a dragged row may be dropped on the node, and the drop itself.
    virtual bool acceptsDrop(const RowDrag& drag, const TNodeObj& node) const;
    virtual void dropRow(const RowDrag& drag, const TNodeObj& node);

    // The object kind of the group family (0 accounts, 1 representatives,
    // 2 production units, 3 warehouses).
    void setObjGroupKind(int kind) { m_objKind = kind; }
    // Root business nodes for all businesses come from the data module's
    // full list instead of the list the right leaves.
    void setRootsFromFullList(bool on) { m_rootsFromFullList = on; }

    // Clears and fills the tree for the business (-13: all of the user's,
    // restricted by the right when it is not Null) with the special nodes.
    void buildTree(const QVariant& business, const QList<SpecialNode>& specials, const QVariant& right);

private:
    friend class GroupTreeView;
    void fillBusiness(QTreeWidgetItem* parent, const QVariant& business, const QList<SpecialNode>& specials);
    void currentChanged();
    void updateIcons();
    void newGroup();
    void editSelected();
    void deleteSelected();
    int groupsCall(const char* member, const QVariantList& args);

    QVariant m_business = -1;
    QList<TBsnObj> m_bsnList;
    int m_objKind = -1;
    bool m_rootsFromFullList = false;
    bool m_creatable = false;
    QTimer* m_changeTimer = nullptr;
    QTreeWidgetItem* m_iconItem = nullptr;
};

} // namespace qrt::client
