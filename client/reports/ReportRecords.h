#pragma once

// Records that windows hand to the reports and their detail windows: the
// detail parameters of the profit and loss reports (the balance detail's
// record is the journal's, the reservation list's filter the operations').
// Copied by value.

#include "JournalBalances.h"
#include "OperRecords.h"

#include <QVariant>

namespace qrt::client {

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

void InitPLDetailData(TPL_DetailData& p);

} // namespace qrt::client
