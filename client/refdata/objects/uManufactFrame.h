#pragma once

// The production units of a business beside their group tree.

#include "GroupedObjList.h"

namespace qrt::client {

class TfMNGroup;

class TManufactFrame : public TGroupedObjList {
    Q_OBJECT

public:
    explicit TManufactFrame(QWidget* parent = nullptr);

    // Positions on the production unit (its business and group from the
    // server), else loads the business with nothing selected.
    void InitManufacts(const QVariant& manufactId, const QVariant& business, bool readOnly, bool toolBarVisible);

    TfMNGroup* fMNGroup = nullptr;

protected:
    void loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible) override;
    bool editObject(QVariant& id, bool isNew) override;
};

} // namespace qrt::client
