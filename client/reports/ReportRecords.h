#pragma once

// Records that windows hand to the reports and their detail windows: the
// reservation list's filter and the detail parameters of the profit and loss
// reports (the balance detail's record is the journal's). Copied by value.

#include "JournalBalances.h"

#include <QVariant>

namespace qrt::client {

// Filter of the reservation list.
struct TParamz201 {
    QVariant id_business;
    QVariant DateFrom;
    QVariant DateTo;
    QVariant id_ContrAgent;
    QVariant id_Goods;
    QVariant id_Repr;
    QVariant id_Warehouse;
    QVariant id_Manufact;
    QVariant HasDept;
};

// Parameters of the profit and loss detail window.
struct TPL_DetailData {
    int id_business = -1;
    QVariant Date;
    QVariant DateFrom;
    QVariant id_Oper;
    QVariant id_Goods;
    QVariant id_ContrAgent;
    bool WareProff = false;
    bool WareLoss = false;
    bool FinProff = false;
    bool FinLoss = false;
    bool OffProff = false;
    bool OffLoss = false;
    bool CurProff = false;
    bool CurLoss = false;
};

// Parameters of the loss report details; the report fills every member.
struct TLossDetailData {
    int id_business = 0;
    int RepNum = 0;
    int Year = 0;
    QVariant Str3;
    QVariant Str4;
    int M = 0;
};

void InitParamz201(TParamz201& p);
void InitPLDetailData(TPL_DetailData& p);

} // namespace qrt::client
