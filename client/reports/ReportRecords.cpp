#include "ReportRecords.h"

#include "QrtValue.h"

namespace qrt::client {

void InitParamz201(TParamz201& p)
{
    const QVariant null = nullValue();
    for (QVariant* m : {&p.id_business, &p.DateFrom, &p.DateTo, &p.id_ContrAgent, &p.id_Goods, &p.id_Repr,
             &p.id_Warehouse, &p.id_Manufact, &p.HasDept})
        *m = null;
}

void InitPLDetailData(TPL_DetailData& p)
{
    p = TPL_DetailData{};
    p.Date = p.DateFrom = p.id_Oper = p.id_Goods = p.id_ContrAgent = nullValue();
}

} // namespace qrt::client
