#pragma once

// "Затраты на образцы": the samples of a month with their raw-material,
// product and other costs; a double click shows a sample's operations below,
// a double click there opens the operation read-only.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QComboBox;
class QTimer;

namespace qrt::client {

class DataGrid;

class TRepObr : public TReportWindow {
    Q_OBJECT

public:
    TRepObr();
    ~TRepObr() override;

    void LoadData(const TParamBlnc&) override { Reload(); }
    void TakeFilter(TParamBlnc&) override { }
    // Reads the samples of the chosen month.
    void Reload();
    // "Перечитать": refuses without a month, then reads.
    void Reread();
    // Reads the current sample's operations into the lower grid.
    void LoadSample();
    // Opens the lower grid's current operation read-only.
    void OpenLine();

    QComboBox* cbYear = nullptr;
    QComboBox* cbM = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnExcel = nullptr;
    QAction* aExcel = nullptr;
    QAction* aExcelDet = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QTimer* Timer1 = nullptr;
    ClientDataSet cdsObr;
    ClientDataSet cdsObrDet;

private:
    void updateActions();
    void exportGrid(DataGrid* grid);
};

void ShowRepObr();

} // namespace qrt::client
