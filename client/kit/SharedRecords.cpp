/*
 * Resets a balance filter to its defaults, discarding whatever the caller had put in it.
 */
#include "SharedRecords.h"

#include "Clock.h"
#include "QrtValue.h"

namespace qrt::client {

void InitParamBlnc(TParamBlnc& p)
{
    const QVariant null = nullValue();
    p = TParamBlnc{};
    // A member added to the record has to be listed here too, or it stays an invalid QVariant.
    for (QVariant* m : {&p.id_business, &p.HasViza, &p.id_ContrAgent, &p.id_CAGroup, &p.id_Repr, &p.id_Warehouse,
             &p.id_WHGroup, &p.id_Acc, &p.id_AccGroup, &p.id_Manufact, &p.Spare1, &p.Correct, &p.OperVid, &p.Koeff,
             &p.Spare2, &p.IsCost, &p.id_Goods})
        *m = null;
    p.DateFrom = Clock::today();
    p.DateTo = Clock::today();
    p.Deleted = 0;
}

} // namespace qrt::client
