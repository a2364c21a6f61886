#pragma once

// The tree of counterparty groups: the groups of one business or of every
// business of the user, with the nodes "Без группы", "Полный список
// контрагентов", "Все представители" and "Контрагент не определен";
// counterparties dropped from a counterparty list move to the group.

#include "GroupTreeFrame.h"

namespace qrt::client {

class TfCAGroupList : public TGroupTreeFrame {
    Q_OBJECT

public:
    static constexpr int kAllRepr = -3;
    static constexpr int kNoCA = -13;

    explicit TfCAGroupList(QWidget* parent = nullptr);

    void LoadGroups(const QVariant& positionId, const QVariant& business, const QVariant& isOwn, bool readOnly,
        bool showToolbar, bool showFullList, bool showNoGroup, bool showNoCA, int rightId, bool showAllRepr);
    bool readOnly() const { return m_readOnly; }

protected:
    void readGroups(const QVariant& business, QList<TNodeObj>& groups) override;
    void refresh() override;
    bool groupNameFree(const QVariant& business, const QString& name, const QVariant& idReal) override;
    int addGroup(const QVariant& business, const QString& name, bool showInRoot) override;
    int editGroup(const QVariant& id, const QString& name, bool showInRoot) override;
    int deleteGroup(const QVariant& id) override;
    bool acceptsDrop(const RowDrag& drag, const TNodeObj& node) const override;
    void dropRow(const RowDrag& drag, const TNodeObj& node) override;

private:
    QVariant m_isOwn;
    bool m_readOnly = false;
};

} // namespace qrt::client
