#pragma once

// "Отчет по убыточным заказам": how much the actual cost of the period's
// orders exceeded the preliminary one, for the film, for the cliché and both.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QLineEdit;
class QPushButton;

namespace qrt::client {

// The losses of comparison rows (AddInvRepFields): the sum of the film
// differences INV_DeltaVal and of the cliché differences KL_Delta that are
// losses (IsInvLoss), and both together; negative amounts.
struct InvLossTotals {
    double film = 0;
    double klishe = 0;
    double total() const { return film + klishe; }
};
InvLossTotals SumInvLosses(const ClientDataSet& rows);

class TInvRep : public TReportWindow {
    Q_OBJECT

public:
    TInvRep();

    // The window reads its own period only.
    void TakeFilter(TParamBlnc&) override { }
    void LoadData(const TParamBlnc&) override { RunReport(); }
    // Reads the pickers' period and shows the three sums.
    void RunReport();

    QPushButton* btRun = nullptr;
    QLineEdit* edFilm = nullptr;
    QLineEdit* edKlishe = nullptr;
    QLineEdit* edTotal = nullptr;
    ClientDataSet cdsRep;
};

// Opens the report for the last 30 days and runs it; right 1001.
void ShowInvRep();

} // namespace qrt::client
