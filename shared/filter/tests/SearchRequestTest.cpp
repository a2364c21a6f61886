#include "SearchRequest.h"
#include "PacketCodec.h"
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
    q.node = {{0, QVariant(QStringLiteral("ООО Ромашка"))}, {1, nullValue()}, {2, dateTimeValue({2024, 1, 2}, {})}};
    EXPECT_EQ(DecodeSearchRequest(EncodeSearchRequest(q)), q);
}

TEST(SearchRequest, DecodingIsStrict)
{
    const QByteArray good = EncodeSearchRequest({{{1, 5, 3, QStringLiteral("x"), {}}}, {}, {}, {}, {}});
    QByteArray map;
    cbor::Writer w(map);
    w.appendTag(cbor::TagSelfDescribe);
    w.startArray(7);
    w.append(QLatin1String("QRT-SR"));
    w.append(qint64(1));
    w.startMap(0);
    const QByteArray cases[] = {
        {},
        QByteArray("SELECT 1"),
        good.left(good.size() - 1),
        good + '\0',
        QByteArray(good).replace("QRT-SR", "QRT-XX"),
        map,
    };
    for (const QByteArray& bytes : cases) {
        try {
            DecodeSearchRequest(bytes);
            ADD_FAILURE() << "decoded: " << bytes.toHex().constData();
        } catch (const FilterError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не"))) << e.message().toStdString();
        }
    }
}
