#pragma once

// The window "Последние отгрузки": the counterparties of a business,
// grouped by counterparty groups, each with the date of its last shipment
// as of the period, to find clients who have stopped buying and open their
// settlements.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportWindow.h"

class QPushButton;

namespace qrt::client {

class TfBsnSelector;

class TCAByDateLastBay : public TReportWindow {
    Q_OBJECT

public:
    TCAByDateLastBay();

    // Reads for the business (Null: nothing; -1 is sent as it is).
    void LoadLastBay(const QVariant& business);
    void LoadData(const TParamBlnc& filter) override { LoadLastBay(filter.id_business); }
    void TakeFilter(TParamBlnc&) override { }

    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnPreview = nullptr;
    QAction* aBalance = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;
    ClientDataSet cdsCAByDateLastBay;
};

// Opens the window for the business (Null: empty).
void ShowCAByDateLastBay(const QVariant& business);

} // namespace qrt::client
