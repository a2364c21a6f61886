// The records windows hand to one another, in the subsystems that own them.

#include "SharedRecords.h"
#include "Clock.h"
#include "DocRecords.h"
#include "OperRecords.h"
#include "QrtValue.h"
#include "ReportRecords.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

// Pins the clock to 1 March 2024, 14:30, so that dates taken from "today" can be compared with
// literals. TearDown hands over a null date-time so the pinned moment does not stay behind for
// later tests.
class FixedClock : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixedNow(QDateTime(QDate(2024, 3, 1), QTime(14, 30))); }
    void TearDown() override { Clock::setFixedNow({}); }
};

TEST_F(FixedClock, ParamBlncStartsWithTodayAndZeroDeleted)
{
    TParamBlnc p;
    // Set before the call, so the null check in the loop below shows that an old value is cleared.
    p.id_business = 5;
    InitParamBlnc(p);
    EXPECT_EQ(p.DateFrom.toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(p.DateTo.toDate(), QDate(2024, 3, 1));
    // The variant must hold a plain date, not a date with a time, and Deleted must be an integer
    // zero and not a null.
    EXPECT_EQ(valueKind(p.DateFrom), ValueKind::Date);
    EXPECT_EQ(valueKind(p.Deleted), ValueKind::Int32);
    EXPECT_EQ(p.Deleted.toInt(), 0);
    // The list holds pointers, so the members themselves are examined without copying the
    // variants.
    for (const QVariant* m : {&p.id_business, &p.HasViza, &p.id_ContrAgent, &p.id_CAGroup, &p.id_Repr, &p.id_Warehouse,
             &p.id_WHGroup, &p.id_Acc, &p.id_AccGroup, &p.id_Manufact, &p.Spare1, &p.Correct, &p.OperVid, &p.Koeff,
             &p.Spare2, &p.IsCost, &p.id_Goods})
        EXPECT_TRUE(isNull(*m));
}

TEST_F(FixedClock, BlnDetailOnFirstOfMonthHasEqualDays)
{
    TBlnDetailData d;
    InitBlnDetailData(d);
    // With the clock on the first of a month, both ends of the range fall on the same day.
    EXPECT_EQ(d.DateFrom.toDate(), d.DateTo.toDate());
    EXPECT_EQ(d.OrdNum, 0);
    EXPECT_TRUE(isNull(d.id_X));
}

TEST(SharedRecords, InitialisersResetEveryMember)
{
    TOperParamz o;
    // Each record is dirtied before its initialiser runs; otherwise the checks could pass on the
    // members' own defaults. Ids kept as plain integers go back to -1, while optional values
    // become null.
    o.id_Oper = 7;
    o.IsVisaNow = true;
    o.MarkNo = 3;
    InitOperParamz(o);
    EXPECT_EQ(o.id_Oper, -1);
    EXPECT_EQ(o.id_OperSrc, -1);
    EXPECT_FALSE(o.IsVisaNow);
    EXPECT_EQ(o.MarkNo, 0);
    EXPECT_TRUE(isNull(o.PaySumm) && isNull(o.id_OperParent));

    TDocParamz d;
    d.id_Doc = 4;
    d.NoDefOrg = true;
    // The reset reaches beyond the two ids: NoDefOrg is cleared as well.
    InitIDPair(d);
    EXPECT_EQ(d.id_Doc, -1);
    EXPECT_EQ(d.id_Oper, -1);
    EXPECT_FALSE(d.NoDefOrg);

    TPL_DetailData pl;
    pl.CurLoss = true;
    InitPLDetailData(pl);
    EXPECT_EQ(pl.id_business, -1);
    EXPECT_FALSE(pl.CurLoss);
    EXPECT_TRUE(isNull(pl.Date));

    TParamz201 z;
    z.id_Goods = 3;
    InitParamz201(z);
    EXPECT_TRUE(isNull(z.id_Goods));
}

TEST(SharedRecords, CopyRequestTakesSourceAndDropsReadOnly)
{
    TOperParamz o;
    InitOperParamz(o);
    o.id_Oper = 42;
    o.ReadOnly = true;
    // The first call runs with IsCopy off and must leave the record as it is. After IsCopy is set,
    // the same call moves 42 into id_OperSrc and clears ReadOnly.
    ApplyCopyRequest(o);
    EXPECT_EQ(o.id_OperSrc, -1) << "without IsCopy nothing changes";
    EXPECT_TRUE(o.ReadOnly);
    o.IsCopy = true;
    ApplyCopyRequest(o);
    EXPECT_EQ(o.id_OperSrc, 42);
    EXPECT_FALSE(o.ReadOnly);
}
