#pragma once

// "Сравнительная таблица по себестоимости": the orders of a period with their
// preliminary and actual cost, cliché and raw material per site; loss-making
// orders stand out and can be filtered; an order opens in the order window or
// loses its fact visa. The rows' differences and the loss rule are shared
// with the loss-making orders report.

#include "ClientDataSet.h"
#include "ReportWindow.h"

#include <QDate>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;

namespace qrt::client {

class DataGrid;
class GridFrozenColumns;

// Adds the client's differences to a data set of "dsInv_Rep": INV_Delta =
// Inv1 - Inv2, INV_DeltaVal = Amount2 x INV_Delta, KL_Delta = Klishe_Inv1 -
// Klishe_Inv2 when either is present (a missing one counting 0), else empty.
void AddInvRepFields(ClientDataSet& rows);

// A loss worth filtering: -0.005 or less. Empty is none.
bool IsInvLoss(const QVariant& value);
// A loss drawn bold red: below -0.005.
bool IsInvLossMarked(const QVariant& value);
// The rows whose field is a loss (IsInvLoss).
FilterExpr InvLossFilter(const QString& field);

class TInvRepList : public TReportWindow {
    Q_OBJECT

public:
    explicit TInvRepList(int project);
    ~TInvRepList() override;

    // The opener's period goes to the first read only; the pickers keep
    // today - 30 .. today.
    void TakeFilter(TParamBlnc&) override { }
    void LoadData(const TParamBlnc& filter) override;
    // "Обновить": the pickers' period, staying on the current order.
    void Refresh();
    // "Редактировать": the current order in the order window.
    void EditOrder();
    // "Развизировать": takes back the current order's fact visa after asking.
    void WithdrawFactVisa();
    // The filter drop-down's entry: 0 all, 1 loss on film, 2 loss on cliché.
    void ApplyFilter(int entry);
    void ExportToExcel();
    void EditColumns();

    QPushButton* btRefresh = nullptr;
    QComboBox* cbFilter = nullptr;
    QPushButton* btSettings = nullptr;
    QPushButton* btExcel = nullptr;
    DataGrid* grid = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* aEdit = nullptr;
    QAction* aUnVisa = nullptr;
    ClientDataSet cdsRep;

private:
    void read(const QVariant& from, const QVariant& to);
    void updateActions();

    int m_project;
    GridFrozenColumns* m_frozen = nullptr;
};

// Opens a new comparison for the order (-1: every order) and the days from
// the start of the first to the end of the last; right 1002.
void ShowInvRepList(int project, const QDate& first, const QDate& last);

} // namespace qrt::client
