#pragma once

// The base of the object lists with a group tree at their left (warehouses,
// production units, accounts): the tree's selection chooses the rows, a name
// filter typed in upper case, add, edit, delete and regroup of the current or
// marked rows, rows dragged onto the tree, blocked rows grey and struck out,
// own records bold, the row count in the status bar, and the grid layout and
// the tree's width kept per user. Each list declares its kind as data.

#include "GroupMembers.h"
#include "ListFrame.h"
#include "ObjKind.h"

class QLineEdit;
class QSplitter;

namespace qrt::client {

class TGroupTreeFrame;

struct ObjListKind {
    QString provider; // "@ID_Business", "@id_Group" (and "@id_User" when it has it)
    QString idField;
    GroupObj groupObj;
    ObjKind pickerKind; // kind of the group picker
    QString lookupMember; // object to business and group
    QString deleteMember;
    QString deleteOne; // "Удалить склад?"
    NumeralTexts deleteMany; // "Удалить %1 склад?", "... склада?", "... складов?"
    QString statusText; // "Всего складов: "
    QString filterLabel;
    QString exportCaption;
    QString exportTitle;
};

class TGroupedObjList : public TListFrame {
    Q_OBJECT

public:
    TGroupTreeFrame* groupTree() const { return m_tree; }
    QLineEdit* edFilter = nullptr;
    bool readOnly() const { return m_readOnly; }
    // The business of the frame; -1 when none, -13 for all of the user's.
    int business() const { return m_business; }
    // The business new objects and regrouping go to: the frame's, or for all
    // businesses the one selected in the tree.
    int targetBusiness() const;

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aSetGrp = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aExcelExp = nullptr;

    // Loads the list for the tree's selected group-level node (empty otherwise).
    void loadList();
    // The name filter: rows whose upper-cased name contains the trimmed, upper-cased text.
    void applyNameFilter(const QString& text);
    // The current row, or each marked row, by id.
    QVariantList chosenIds();

    ~TGroupedObjList() override;

protected:
    TGroupedObjList(ObjListKind kind, TGroupTreeFrame* tree, QWidget* parent);

    // Positions on the object (its business and group from the server) or
    // loads the business; the tree is loaded by loadGroupTree.
    void initFrame(const QVariant& objectId, const QVariant& business, bool readOnly, bool toolBarVisible);
    virtual void loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible) = 0;
    // The object's card: true after a save, with the saved id in id.
    virtual bool editObject(QVariant& id, bool isNew) = 0;
    // The group a new object starts in: the selected group, -1 otherwise.
    QVariant newObjectGroup() const;
    // Checks before "Добавить" (none by default).
    virtual void checkAdd() { }
    // Places the pop-up menu: actions before "Выбрать все" and after "Редактировать".
    void placePopup(const QList<QAction*>& afterExport, const QList<QAction*>& last);
    // Rights asked before delete and regroup.
    virtual void demandChangeRight();

    bool hasRows() const;
    bool canChange() const { return hasRows() && !m_readOnly; }

private:
    void addObject();
    void editCurrent();
    void refreshTreeAndList(const QVariant& id);
    void deleteObjects();
    void moveToGroup();
    void showStatus();

    ObjListKind m_kind;
    TGroupTreeFrame* m_tree;
    QSplitter* m_splitter = nullptr;
    bool m_readOnly = false;
    int m_business = -1;
};

} // namespace qrt::client
