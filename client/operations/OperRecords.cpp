/*
 * Prepares the parameter records and id lists that windows pass to operation editors.
 */
#include "OperRecords.h"

#include "QrtValue.h"

namespace qrt::client {

void InitOperParamz(TOperParamz& p)
{
    p = TOperParamz{};
    // The assignment above leaves these as default-constructed variants; here they get the
    // client's own Null.
    p.id_OperParent = p.PayCurrency = p.PayTypeIn = p.PaySumm = p.ReDateDay = nullValue();
}

void ApplyCopyRequest(TOperParamz& p)
{
    if (!p.IsCopy)
        return;
    // id_Oper keeps its value, so id_Oper 57 gives id_OperSrc 57 too.
    p.id_OperSrc = p.id_Oper;
    p.ReadOnly = false;
}

int TIDList::Add(int id)
{
    m_ids.append(id);
    return int(m_ids.size()) - 1;
}

void InitParamz201(TParamz201& p)
{
    const QVariant null = nullValue();
    for (QVariant* m : {&p.id_business, &p.DateFrom, &p.DateTo, &p.id_ContrAgent, &p.id_Goods, &p.id_Repr,
             &p.id_Warehouse, &p.id_Manufact, &p.HasDept})
        *m = null;
}

} // namespace qrt::client
