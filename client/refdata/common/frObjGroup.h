#pragma once

// The flat group tree of one kind of objects of a business (or of every
// business of the user): create, rename, flag and delete groups, and take a
// dropped object into a group. TfWHGroup, TfMNGroup, TfReprGroup and
// TfCAGroupList declare their kind.

#include "GroupMembers.h"
#include "GroupTree.h"

namespace qrt::client {

class ClientDataSet;

class TfObjGroup : public TGroupTreeFrame {
    Q_OBJECT

public:
    // LoadGroupTree: list grid, group to select, business, read-only flag,
    // tool bar, "Полный список", "Без группы", user filter.
    void LoadGroupTree(DataGrid* listGrid, const QVariant& group, const QVariant& business, bool readOnly,
        bool toolBarVisible, bool showFullList, bool showNoGroup, const QVariant& userFilter = -1);

    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;

protected:
    TfObjGroup(GroupObj kind, const QString& provider, const QString& idField, QWidget* parent);

    QList<TNodeObj> readGroups(int business) override;
    QString nodeText(const TNodeObj& node) const override;
    void dropRow(const TNodeObj& node) override;
    void updateActions() override;
    // The group provider's parameters for a business.
    virtual void setGroupParams(ClientDataSet& groups, int business);
    // Asks for a group's name and flag; the group-name dialog by default.
    virtual bool askGroupName(QString& name, bool& showInRoot);
    void setGroupIdField(const QString& field) { m_groupIdField = field; }
    // Adds the tree's own actions to the tool bar and the pop-up menu; extra
    // actions of the pop-up menu go before "Редактировать".
    void placeActions(const QList<QAction*>& extraPopup);

private:
    void newGroup();
    void editGroup();
    void deleteGroup();

    GroupObj m_kind;
    QString m_provider;
    QString m_idField;
    QString m_groupIdField = QStringLiteral("id_Group");
};

} // namespace qrt::client
