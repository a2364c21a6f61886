#pragma once

// "Планируемая фактическая прибыль": the orders of a month with their
// preliminary and actual cost and profit per kilogram, for every production
// line or one; a double click opens the order's costing window.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QAction;
class QComboBox;
class QPushButton;

namespace qrt::client {

class DataGrid;

class TRepPrevF : public TReportWindow {
    Q_OBJECT

public:
    TRepPrevF();
    ~TRepPrevF() override;

    void TakeFilter(TParamBlnc&) override { }
    void LoadData(const TParamBlnc&) override { Load(); }
    // Reads the chosen month, year and line; no month or year: nothing.
    void Load();
    // "Перечитать": "Не выбран месяц" without a month.
    void Reread();
    // "Детализация": the current order in its costing window.
    void ShowDetail();
    void ExportToExcel();

    QComboBox* cbYear = nullptr;
    QComboBox* cbM = nullptr;
    QComboBox* cbLineNum = nullptr;
    QPushButton* btReread = nullptr;
    QPushButton* btExcel = nullptr;
    QAction* aExcel = nullptr;
    QAction* aDetail = nullptr;
    DataGrid* grid = nullptr;
    ClientDataSet cdsPrevFact;

private:
    void updateActions();
};

// Opens the window on the current month and year, every line.
void ShowRepPrevF();

} // namespace qrt::client
