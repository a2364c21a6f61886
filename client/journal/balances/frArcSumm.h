#pragma once

// The frame of "Суммы операций": per-currency totals of the operations of a
// data set by kind of operation in tabs ("Итоги", "Финансы", "Склад",
// "Услуги", "Взаимозачеты", "Курсовые изменения", with the goods and service
// amounts), and the sums of the numeric columns of a journal grid.

#include "ClientDataSet.h"

#include <QWidget>

class QTabWidget;

namespace qrt::client {

class DataGrid;
class XlsxNewBook;

// Kind flags of the tabbed totals (bits).
enum ArcSummKinds : int {
    SummFinance = 1,
    SummWarehouse = 2,
    SummServices = 4,
    SummOffsets = 8,
    SummRateChanges = 16,
    SummAllKinds = 31,
};

class TfArcSumm : public QWidget {
    Q_OBJECT
public:
    explicit TfArcSumm(QWidget* parent = nullptr);
    ~TfArcSumm() override;

    // Per-currency totals of every row of the source (nothing when it is
    // closed or empty); the source's record stays current.
    void CalcTotals(ClientDataSet& source, int flags);
    // One row per float column of the grid whose title holds no "Бюджет|".
    void CalcColumnSums(DataGrid& grid);
    // "Итоги" and every non-empty kind tab one below the other in one new
    // workbook, opened for the user.
    void ExportAllToExcel();
    // One grid alone in a new workbook under its title.
    void ExportGridToSheet(DataGrid& grid, const QString& title);
    // Restores / keeps the grids' layouts under the window's key.
    void loadLayouts(const QString& windowName);

    ClientDataSet cdsTotalSum;
    ClientDataSet cdsFinSum;
    ClientDataSet cdsWHSum;
    ClientDataSet cdsSvcSum;
    ClientDataSet cdsOfferSum;
    ClientDataSet cdsRateCHSum;
    ClientDataSet cdsWHAmount;
    ClientDataSet cdsSvcAmount;
    ClientDataSet cdsSumm;

    QTabWidget* tabs = nullptr;
    DataGrid* grdSumm = nullptr;

private:
    struct TabGrid {
        ClientDataSet* table;
        DataGrid* grid;
        QString title; // its tab's caption, as the export names it
        QString blockTitle; // its block in the export of all tabs
    };
    DataGrid* addTotalsGrid(ClientDataSet& table, const QString& caption);
    DataGrid* addAmountsGrid(ClientDataSet& table, const QString& caption);
    void popupOn(DataGrid* grid, const QString& title);
    void writeGrid(XlsxNewBook& book, DataGrid& grid, int row, const QString& title) const;
    void saveLayouts() const;

    QList<TabGrid> m_totals;
    QList<std::pair<DataGrid*, QString>> m_allGrids; // grid and its component name
    QString m_layoutKey;
};

} // namespace qrt::client
