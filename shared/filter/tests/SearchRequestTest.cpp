#include "SearchRequest.h"
#include "UnivFilter.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;

TEST(SearchRequest, RoundTripsThroughItsBytes)
{
    SearchRequest q;
    q.general = {{1, 5, 13, QStringLiteral("50%_'; --"), {}}, {2, std::nullopt, 19, QStringLiteral("3;7"), {}}};
    q.groups = {{{1, 6, 9, QStringLiteral("45000"), QStringLiteral("45030")}}, {}};
    q.levels = {{2, std::nullopt}, {1, 7}};
    q.aggs = {{1, 8, AggAvg}};
    q.node = {{0, QVariant(QStringLiteral("ООО Ромашка"))}, {1, nullValue()}};
    EXPECT_EQ(DecodeSearchRequest(EncodeSearchRequest(q)), q);
}
