#include "OperRecords.h"

#include "QrtValue.h"

namespace qrt::client {

void InitOperParamz(TOperParamz& p)
{
    p = TOperParamz{};
    p.id_OperParent = p.PayCurrency = p.PayTypeIn = p.PaySumm = p.ReDateDay = nullValue();
}

void ApplyCopyRequest(TOperParamz& p)
{
    if (!p.IsCopy)
        return;
    p.id_OperSrc = p.id_Oper;
    p.ReadOnly = false;
}

int TIDList::Add(int id)
{
    m_ids.append(id);
    return int(m_ids.size()) - 1;
}

} // namespace qrt::client
