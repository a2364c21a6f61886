#pragma once

// Parameter records that windows hand to one another when one opens another.
// They live only in memory and are copied by value.

#include <QDate>
#include <QVariant>

namespace qrt::client {

// Today's date; tests replace the clock.
class Clock {
public:
    static QDate today();
    static QDateTime now();
    // Fixes "now" for tests; an invalid value restores the system clock.
    static void setFixedNow(const QDateTime& now);
};

// Filter of the operations journal and of the reports built on it.
struct TParamBlnc {
    QVariant id_business;
    QVariant HasViza; // true approved only, false not approved only, Null all
    QVariant DateFrom;
    QVariant DateTo;
    QVariant id_ContrAgent;
    QVariant id_CAGroup; // -1 "Без группы", -13 "Контрагент не определен"
    QVariant id_Repr;
    QVariant id_Warehouse;
    QVariant id_WHGroup;
    QVariant id_Acc;
    QVariant id_AccGroup;
    QVariant id_Manufact;
    QVariant Spare1;
    QVariant Correct;
    QVariant Deleted;
    QVariant OperVid;
    QVariant Koeff; // 0 settlement, 1 profit, -1 cost
    QVariant Spare2;
    QVariant IsCost;
    QVariant id_Goods;
};

// Opens an operation editor.
struct TOperParamz {
    int id_Oper = -1;
    int id_OperSrc = -1;
    bool is_Mirr = false;
    bool ReadOnly = false;
    QVariant id_OperParent;
    bool IsCorrect = false;
    bool IsCopy = false;
    bool ReDate = false;
    bool IsPayment = false;
    bool NotViza = false;
    bool IsReserve = false;
    bool DoViza = false;
    int NegIDMsg = 0;
    bool ToStock = false;
    bool Spare3 = false;
    QVariant PayCurrency;
    QVariant PayDirection;
    QVariant PaySum;
};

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

// Opens a document editor.
struct TDocParamz {
    int id_Doc = -1;
    int id_Oper = -1;
    bool is_Mirr = false;
    bool ReadOnly = false;
    bool NoDefOrg = false;
    bool Spare5 = false;
    bool Spare6 = false;
};

// Parameters of the balance detail windows.
struct TBlnDetailData {
    QVariant id_business;
    QVariant id_Rep;
    QVariant id_X;
    int OrdNum = 0;
    QVariant DateFrom;
    QVariant DateTo;
    bool isRawZ = false;
    bool isNotRawZ = false;
    bool isCRN = false;
    bool isUp = false;
    bool isDown = false;
    bool Spare4 = false;
    bool isInFromManuf = false;
    QVariant id_Acc;
    QVariant id_Manufact;
    QVariant id_CA;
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

void InitParamBlnc(TParamBlnc& p);
void InitOperParamz(TOperParamz& p);
void InitParamz201(TParamz201& p);
void InitIDPair(TDocParamz& p);
void InitBlnDetailData(TBlnDetailData& p);
void InitPLDetailData(TPL_DetailData& p);

// What an editor opener does with a copy request: the source is the given
// operation and the copy is never read-only.
void ApplyCopyRequest(TOperParamz& p);

} // namespace qrt::client
