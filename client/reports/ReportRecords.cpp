/*
 * Resets a detail record to its defaults, then gives its date and key fields the explicit null
 * value.
 */
#include "ReportRecords.h"

#include "QrtValue.h"

namespace qrt::client {

void InitPLDetailData(TPL_DetailData& p)
{
    p = TPL_DetailData{};
    p.Date = p.DateFrom = p.id_Oper = p.id_Goods = p.id_ContrAgent = nullValue();
}

} // namespace qrt::client
