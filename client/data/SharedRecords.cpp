/*
 * Each Init function puts a parameter record into its starting state, with an explicit null value
 * in the fields that have no default. It overwrites what the record held, so it has to run before
 * the caller fills the record in. ApplyCopyRequest comes after the filling, and default dates are
 * taken from Clock, so a fixed clock fixes them too.
 */
#include "SharedRecords.h"

#include "QrtValue.h"

namespace qrt::client {

namespace {
QDateTime g_fixedNow;
}

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime();
}

void Clock::setFixedNow(const QDateTime& now)
{
    g_fixedNow = now;
}

void InitParamBlnc(TParamBlnc& p)
{
    const QVariant null = nullValue();
    p = TParamBlnc{};
    // DateFrom, DateTo and Deleted are left out of this list because they get real defaults below.
    for (QVariant* m : {&p.id_business, &p.HasViza, &p.id_ContrAgent, &p.id_CAGroup, &p.id_Repr, &p.id_Warehouse,
             &p.id_WHGroup, &p.id_Acc, &p.id_AccGroup, &p.id_Manufact, &p.Spare1, &p.Correct, &p.OperVid, &p.Koeff,
             &p.Spare2, &p.IsCost, &p.id_Goods})
        *m = null;
    p.DateFrom = Clock::today();
    p.DateTo = Clock::today();
    p.Deleted = 0;
}

void InitOperParamz(TOperParamz& p)
{
    p = TOperParamz{};
    p.id_OperParent = p.PayCurrency = p.PayDirection = p.PaySum = nullValue();
}

void InitParamz201(TParamz201& p)
{
    const QVariant null = nullValue();
    for (QVariant* m : {&p.id_business, &p.DateFrom, &p.DateTo, &p.id_ContrAgent, &p.id_Goods, &p.id_Repr,
             &p.id_Warehouse, &p.id_Manufact, &p.HasDept})
        *m = null;
}

void InitIDPair(TDocParamz& p)
{
    p = TDocParamz{};
}

void InitBlnDetailData(TBlnDetailData& p)
{
    p = TBlnDetailData{};
    p.id_business = p.id_Rep = p.id_X = p.id_Acc = p.id_Manufact = p.id_CA = nullValue();
    const QDate today = Clock::today();
    // The range runs from the first of the current month: on the 17th it covers the 1st to the
    // 17th.
    p.DateFrom = QDate(today.year(), today.month(), 1);
    p.DateTo = today;
}

void InitPLDetailData(TPL_DetailData& p)
{
    p = TPL_DetailData{};
    p.Date = p.DateFrom = p.id_Oper = p.id_Goods = p.id_ContrAgent = nullValue();
}

void ApplyCopyRequest(TOperParamz& p)
{
    if (!p.IsCopy)
        return;
    // id_Oper keeps its value: a copy of operation 15 ends with 15 in both members.
    p.id_OperSrc = p.id_Oper;
    p.ReadOnly = false;
}

} // namespace qrt::client
