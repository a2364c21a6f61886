#include "ReportRecords.h"

#include "Clock.h"
#include "QrtValue.h"

namespace qrt::client {

void InitParamz201(TParamz201& p)
{
    const QVariant null = nullValue();
    for (QVariant* m : {&p.id_business, &p.DateFrom, &p.DateTo, &p.id_ContrAgent, &p.id_Goods, &p.id_Repr,
             &p.id_Warehouse, &p.id_Manufact, &p.HasDept})
        *m = null;
}

void InitBlnDetailData(TBlnDetailData& p)
{
    p = TBlnDetailData{};
    p.id_business = p.id_Rep = p.id_X = p.id_Acc = p.id_Manufact = p.id_CA = nullValue();
    const QDate today = Clock::today();
    p.DateFrom = QDate(today.year(), today.month(), 1);
    p.DateTo = today;
}

void InitPLDetailData(TPL_DetailData& p)
{
    p = TPL_DetailData{};
    p.Date = p.DateFrom = p.id_Oper = p.id_Goods = p.id_ContrAgent = nullValue();
}

} // namespace qrt::client
