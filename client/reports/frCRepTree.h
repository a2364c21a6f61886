#pragma once

// The section tree of a custom report: its sections nested under their
// parents in the order the server gives them, one section (with everything
// below it) excluded from choice, and the actions that create, edit and
// delete sections, after which the tree is read again.

#include <QIcon>
#include <QMetaType>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

// A node's section: id and name, parent, report, the number of child
// sections known since its branch was built, and whether it is the excluded
// section or lies under it. An invalid id: no section.
struct TCRepNode {
    QVariant id;
    QString name;
    QVariant PID;
    int id_Rep = -1;
    int ChildCount = 0;
    bool Excluded = false;
};

// A stored section's id: 0 or more (Null and the special ids are none).
bool IsSectionId(const QVariant& id);

// The picture a node gets when it is added: 0 for no section (an empty id or
// -13), 5 for a node expanded at that moment, else 4.
int CRepNodePicture(const TCRepNode& node, bool expanded);
// The icon of a picture, the same when the node is selected.
QIcon CRepNodeIcon(int picture);

class TfCRepTree : public QWidget {
    Q_OBJECT

public:
    explicit TfCRepTree(QWidget* parent = nullptr);

    // Reads every section of the report, nests them and selects the section
    // (Null or -13: none).
    void LoadSectionTree(const QVariant& selectId, int reportId);
    // The section that, with everything below it, may not be chosen.
    void setExcludedId(const QVariant& id) { m_excluded = id; }
    // A node drawn grey when it may not be chosen; nullptr: only excluded ones.
    std::function<bool(const TCRepNode& node)> choosable;
    // The section editor the actions open (section id, -1 new; report; isCat;
    // parent): true after a save, with a new section's id. Set by the
    // reports' set-up.
    static inline std::function<bool(int& id, int reportId, bool isCat, int parentId)> SectionEditor;

    // The selected node's section; an invalid id when none.
    TCRepNode selectedNode() const;
    // Null when the selection is not a section.
    QVariant selectedId() const;
    // Empty when the selection is not a section.
    QString selectedName() const;
    int reportId() const { return m_report; }
    static TCRepNode nodeOf(const QTreeWidgetItem* item);
    // The first node of the section in tree order; nullptr when none.
    QTreeWidgetItem* findNode(const QVariant& id) const;

    QTreeWidget* tree() const { return m_tree; }
    QToolBar* toolBar() const { return m_toolBar; }
    QMenu* popupMenu() const { return m_popup; }
    QAction* aNewBase = nullptr;
    QAction* aNewChild = nullptr;
    QAction* aNewOther = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefresh = nullptr;

signals:
    // After the frame's own handling of a change of the selected node.
    void selectionChanged();

private:
    QList<TCRepNode> readSections() const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, TCRepNode node);
    // Adds the sections whose parent is the node's section, with theirs.
    void addChildren(QTreeWidgetItem* item, const QList<TCRepNode>& all);
    void fillBranch(QTreeWidgetItem* item);
    void updateActions();
    void createSection(bool child);
    void editSection();
    void deleteSection();

    QTreeWidget* m_tree = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_createButton = nullptr;
    QMenu* m_popup = nullptr;
    QVariant m_excluded;
    int m_report = -1;
};

// Draws the selected node bold while it has the focus.
class TCRepNodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace qrt::client

Q_DECLARE_METATYPE(qrt::client::TCRepNode)
