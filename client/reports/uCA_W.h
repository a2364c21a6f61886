#pragma once

// The window "Отгрузки по контрагентам": for one business and a period,
// what was shipped to each counterparty month by month, in a tree of
// counterparty groups; "Группировать" off lists the counterparties alone.

#include "ShipmentsReport.h"

namespace qrt::client {

class TCA_W : public TShipmentsReport {
    Q_OBJECT

public:
    TCA_W();
    ~TCA_W() override;

    // "Группировать": the groups shown, or only the counterparties.
    void applyGrouping();

    std::unique_ptr<TObjListFace> fObjListCA;
    QCheckBox* cbGrp = nullptr;
    QAction* aBalance = nullptr;

protected:
    QList<DataTreeColumn> fixedColumns() const override;
    void setOwnParams() override;
    void bindOwnLists(const QVariant& business) override;
};

// Opens the window for the business (-1: none), read before it shows.
void ShowCA_W(const QVariant& business);

} // namespace qrt::client
