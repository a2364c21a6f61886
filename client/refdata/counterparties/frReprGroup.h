#pragma once

// The tree of representative groups of one business or of every business of
// the user, with "Без группы" first and "Полный список" last; the group
// family of the server (object kind 1) stores them.

#include "frObjGroup.h"

namespace qrt::client {

class TfReprGroup : public TfObjGroup {
    Q_OBJECT

public:
    explicit TfReprGroup(QWidget* parent = nullptr);

    // Rebuilds the tree only when the business differs from the last load;
    // the position is applied in every case. keep is not used.
    void LoadGroups(DataGrid* linkedGrid, const QVariant& positionId, const QVariant& business, bool keep,
        bool showToolbar, bool showFullList, bool showNoGroup, int rightId);

    QVariant GetGroupID() const { return GetSelectedGroupID(); }
    QString GetGroupName() const { return GetSelectedGroupName(); }
    QVariant GetBusinessID() const { return GetSelectedBusinessID(); }

protected:
    // The plain input box: the name only, never shown at the first level.
    bool askGroupName(QString& name, bool& showInRoot) override;
};

} // namespace qrt::client
