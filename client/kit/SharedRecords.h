#pragma once

// Records that windows of different subsystems hand to one another through
// the window catalogue: the balance filter a reference-data window passes to
// a report. They live only in memory and are copied by value.

#include <QVariant>

namespace qrt::client {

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

// Every member Null, both dates today (Clock), Deleted 0.
void InitParamBlnc(TParamBlnc& p);

} // namespace qrt::client
