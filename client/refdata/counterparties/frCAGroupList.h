#pragma once

// The tree of counterparty groups: the groups of one business or of every
// business of the user, with the nodes "Без группы", "Полный список
// контрагентов", "Все представители" and "Контрагент не определен";
// counterparties dropped from the linked counterparty list move to the group.

#include "frObjGroup.h"

namespace qrt::client {

class TfCAGroupList : public TfObjGroup {
    Q_OBJECT

public:
    static constexpr int kAllRepr = -3;
    static constexpr int kNoCA = -13;

    explicit TfCAGroupList(QWidget* parent = nullptr);

    // Rebuilds the tree; selects the position when the business is above 0,
    // the position is above 0 or all businesses come down to one.
    void LoadGroups(const QVariant& positionId, const QVariant& business, const QVariant& isOwn, bool readOnly,
        bool showToolbar, bool showFullList, bool showNoGroup, bool showNoCA, int rightId, bool showAllRepr);

    QVariant GetGroupID() const { return GetSelectedGroupID(); }
    QString GetGroupName() const { return GetSelectedGroupName(); }
    QVariant GetBusinessID() const { return GetSelectedBusinessID(); }

protected:
    void setGroupParams(ClientDataSet& groups, int business) override;
    QString specialNodeText(int id) const override;
    QList<int> allExtraNodes() const override { return {kAllRepr, kNoCA}; }

private:
    QVariant m_isOwn;
};

} // namespace qrt::client
