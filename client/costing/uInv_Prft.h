#pragma once

// "Рентабельность по отгрузкам и заказам": for a business and a period, a
// tree of goods categories and goods with the shipments' cost and profit as
// the warehouse values them and as the production orders' cost does; a row
// whose order-based profit is above the warehouse one, or missing, stands
// out in red.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportWindow.h"

#include <memory>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace qrt::client {

class TfBsnSelector;
class TObjListFace;

// Adds the window's computed fields to rows of "dsWPrft": TotalS = InvSumm +
// RealWareProff; Delta = RealWareProff - Prj_WareProff when Prj_WareProff is
// present; AvgInv = InvSumm / AmountOper2 and AvgInv_Prj = Prj_Inv /
// AmountOper2 when the quantity is not 0.
void AddPrftFields(ClientDataSet& rows);
// A row drawn on red: Delta below 0 or empty.
bool IsPrftRowMarked(const RecordRef& row);

class TInv_Prft : public TReportWindow {
    Q_OBJECT

public:
    TInv_Prft();
    ~TInv_Prft() override;

    void TakeFilter(TParamBlnc&) override { }
    void LoadData(const TParamBlnc& filter) override { LoadPrft(filter.id_business); }
    // Reads for the business (Null or -1: the tree stays empty).
    void LoadPrft(const QVariant& business);
    // "Перечитать": the selector's business, standing on the same row again.
    void Reread();
    // "Детализация" of the current goods row.
    void ShowDetail();
    // Shows the column pairs the "Настройки" items check.
    void ApplySettings();

    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* btReread = nullptr;
    QCheckBox* cbOnlyNotZerro = nullptr;
    QToolButton* btSettings = nullptr;
    QMenu* pmSett = nullptr;
    QAction* aAvg = nullptr;
    QAction* aInv = nullptr;
    QAction* aProff = nullptr;
    QAction* aRent = nullptr;
    std::unique_ptr<TObjListFace> fObjList;
    TDataTree* tree = nullptr;
    QAction* aDetail = nullptr;
    QPushButton* btPreview = nullptr;
    QPushButton* btExcel = nullptr;
    ClientDataSet cdsPrft;

private:
    int shownBusiness() const;
    // The goods and categories the list offers: the business's.
    void chooseGoodsOf(const QVariant& business);
};

// Opens the window for the business (Null: an empty tree until one is chosen).
void ShowInvPrft(const QVariant& business);

} // namespace qrt::client
