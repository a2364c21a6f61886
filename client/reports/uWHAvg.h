#pragma once

// The window "Средние остатки на складах": for a business, a period, chosen
// warehouses and groups and chosen goods and categories, the average stock
// of each goods item over the period in the tree of categories.

#include "ReportWindow.h"
#include "SharedRecords.h"

#include <memory>

namespace qrt::client {

class TObjListFace;
class TfAvg_Goods;
class TfBsnSelector;

class TWHAvg : public TReportWindow {
    Q_OBJECT

public:
    TWHAvg();
    ~TWHAvg() override;

    // Takes the business of the record's warehouse when no business is given;
    // binds the lists to the business shown. Reads nothing.
    void Initialize(const TParamBlnc& filter, bool flag);
    void LoadData(const TParamBlnc& filter) override { Initialize(filter, true); }
    void TakeFilter(TParamBlnc&) override { }
    // The frame's refresh button: reads for the business and the lists.
    void fAvg_Goods1BitBtn2Click();

    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjListWH;
    std::unique_ptr<TObjListFace> fObjListWare;
    TfAvg_Goods* fAvg_Goods1 = nullptr;

private:
    void bindLists();
    void businessChosen(const QVariant& business);

    TParamBlnc m_kept;
    QVariant m_business;
};

// Opens the window (right 2010); the flag is not used.
void ShowWHAvg(const TParamBlnc& filter, bool flag);

} // namespace qrt::client
