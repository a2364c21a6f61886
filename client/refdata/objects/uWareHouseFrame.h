#pragma once

// The warehouses of a business beside their group tree.

#include "GroupedObjList.h"

namespace qrt::client {

class TfWHGroup;

class TWareHouseFrame : public TGroupedObjList {
    Q_OBJECT

public:
    explicit TWareHouseFrame(QWidget* parent = nullptr);

    // Positions on the warehouse (its business and group from the server),
    // else loads the business with nothing selected.
    void InitWareHouses(const QVariant& warehouseId, const QVariant& business, bool readOnly, bool toolBarVisible);

    TfWHGroup* fWHGroup = nullptr;
    QAction* aWHMow = nullptr;

protected:
    void loadGroupTree(const QVariant& group, bool readOnly, bool toolBarVisible) override;
    bool editObject(QVariant& id, bool isNew) override;
};

} // namespace qrt::client
