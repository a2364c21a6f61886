#pragma once

// The nested account groups of a business (or of every business of the
// user): top-level and child groups, rename and re-parent, delete an empty
// group, take a dropped account into a group, and the extended account
// movement of a group.

#include "GroupTree.h"

class QToolButton;

namespace qrt::client {

class TfAccGroup : public TGroupTreeFrame {
    Q_OBJECT

public:
    explicit TfAccGroup(QWidget* parent = nullptr);

    // List grid, group to select, business, read-only flag, tool bar,
    // "Полный список", "Без группы", user filter, excluded group.
    void LoadGroupTree(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
        bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter = Right::None,
        const QVariant& excludedGroup = QVariant());

    QAction* aNew = nullptr;
    QAction* aNewCh = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* aArc = nullptr;
    QToolButton* btnNew = nullptr;

protected:
    QList<TNodeObj> readGroups(int business) override;
    bool nested() const override { return true; }
    void dropRow(const TNodeObj& node) override;
    void updateActions() override;

private:
    void newGroup(bool child);
    void editGroup();
    void deleteGroup();
};

} // namespace qrt::client
