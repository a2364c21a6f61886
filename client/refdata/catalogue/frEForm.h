#pragma once

// The catalogue of the system's objects: a tree of the user's businesses and
// their object kinds, and the list of the chosen kind for the chosen business,
// created through the factory the owning subsystem registered.

#include "SelectedObj.h"

#include <QHash>
#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class CatalogueList;

class TfEForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBusinessNode = 1;
    static constexpr int kAllBusinesses = -13;

    explicit TfEForm(QWidget* parent = nullptr);
    ~TfEForm() override;

    // The tree of the business (-13: of every business of the user), standing on the object.
    void InitInBsn(const TSelectedObj& obj, const QVariant& business, ObjKinds kinds);
    // The tree of the businesses that grant the right (every business when it is Null).
    void InitByRight(const TSelectedObj& obj, const QVariant& right, ObjKinds kinds);
    // As InitInBsn, and the goods list receives the preset.
    void InitInBsnWithPreset(const TSelectedObj& obj, const QVariant& business, const QVariant& preset, ObjKinds kinds);
    // Selects the node of the object's kind and business and stands on it; errors are ignored.
    void positionOn(const TSelectedObj& obj);
    // Selects the node of the kind in the business; false when there is none.
    bool selectKindNode(int kind, const QVariant& business);

    // --- the current state, as the picker asks it -------------------------------
    // The selected node's kind; 7 for a representative chosen in the counterparty navigator.
    int currentKind() const;
    bool hasCurrentObject() const;
    QVariant currentId() const;
    QString currentName() const;
    QVariant currentBusiness() const;
    QString currentBusinessName() const;
    // The list of the selected kind node; nullptr for other nodes.
    CatalogueList* currentList() const;
    // Fills the record with the current object.
    void takeCurrent(TSelectedObj& sel) const;

    QTreeWidget* TreeView1 = nullptr;
    QToolBar* toolBar = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* pgEmpty = nullptr;
    QWidget* pgNoRights = nullptr;
    QWidget* pgBusiness = nullptr;
    QWidget* pgNoList = nullptr;
    QLabel* lbBsnCaption = nullptr;
    QListWidget* lbBsnKinds = nullptr;
    QAction* aNewBsn = nullptr;
    QAction* aBsnProp = nullptr;
    QAction* aTreeToggle = nullptr;
    QAction* aRefresheBsn = nullptr;

signals:
    // Another node was selected.
    void nodeChanged();

private:
    struct Page {
        CatalogueList* list = nullptr;
        QVariant shownBusiness = -26;
    };

    void init(const TSelectedObj& obj, const QVariant& business, const QVariant& right, bool byRight,
        const QVariant& preset, ObjKinds kinds);
    void addKindNodes(QTreeWidgetItem* parent, const QVariant& business);
    void nodeSelected();
    bool mayView(int kind, const QVariant& business) const;
    QTreeWidgetItem* findKindNode(int kind, const QVariant& business) const;
    QVariant businessOf(int kind, const QVariant& id) const;
    Page* page(int kind);
    void refresh();
    void editBusiness(const QVariant& business);
    // "Дерево": shows or hides the tree; shown, it takes its kept width.
    void showTree(bool on);

    QSplitter* m_splitter = nullptr;
    // The tree's width while shown, kept across sessions; never narrower
    // than kMinTreeWidth, so that the tree cannot come back invisible.
    int m_treeWidth = 220;
    ObjKinds m_kinds;
    QVariant m_business;
    QVariant m_right;
    bool m_byRight = false;
    QVariant m_preset;
    TSelectedObj m_obj;
    QHash<int, Page> m_pages;
};

} // namespace qrt::client
