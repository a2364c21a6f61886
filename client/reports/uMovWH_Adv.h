#pragma once

// The window "Движение товаров и сырья по складу": on "Основная" the stock
// left at a date in chosen warehouses and groups, limited to chosen goods
// and categories, as sums per currency and quantities per goods and
// measure, optionally split by warehouse; on "Движение" the movement frame
// over the same lists.

#include "ClientDataSet.h"
#include "ReportWindow.h"
#include "SharedRecords.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace qrt::client {

class TObjListFace;
class TReportGrid;
class TfBsnSelector;
class TfMov_WareUn;

// Lays the stock rows out in the grid: "пусто" without rows; else the sum
// block and the quantity block, a "Склад: " line before each warehouse's
// rows, total rows (no warehouse) shaded.
void LayoutWareState(TReportGrid& grid, const ClientDataSet& ds);

class TMovWH_Adv : public TReportWindow {
    Q_OBJECT

public:
    TMovWH_Adv();
    ~TMovWH_Adv() override;

    // Takes the business (of the record's warehouse when none is given),
    // binds the lists with the caller's warehouse chosen, binds the frame.
    void Initialize(const TParamBlnc& filter);
    void LoadData(const TParamBlnc& filter) override { Initialize(filter); }
    void TakeFilter(TParamBlnc&) override { }
    // The stock table; refused without a warehouse.
    void readStock();
    // The movement tab's refresh; refused without a warehouse.
    void refreshMovement();

    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjListWH;
    std::unique_ptr<TObjListFace> fObjListWare;
    QGroupBox* p1 = nullptr;
    QCheckBox* cbShowByWH = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TReportGrid* AdvStringGrid1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TfMov_WareUn* fMov_WareUn1 = nullptr;
    ClientDataSet cdsWareState;

private:
    void bindLists();
    void bindFrame();
    void businessChosen(const QVariant& business);
    bool warehouseChosen();

    TParamBlnc m_kept;
    QVariant m_business;
};

// Opens the window (right 6) for the record's warehouse and business.
void ShowMovWH_Adv(const TParamBlnc& filter);

} // namespace qrt::client
