/*
 * Checks the byte form of a SearchRequest: EncodeSearchRequest and DecodeSearchRequest must return
 * an equal request, and bytes that are damaged or hold too long a list must end in a FilterError
 * with a readable message. The encoder applies no bounds of its own here, which lets the tests
 * produce oversized requests for the decoder to refuse.
 */
#include "SearchRequest.h"
#include "PacketCodec.h"
#include "UnivFilter.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;

TEST(SearchRequest, RoundTripsThroughItsBytes)
{
    SearchRequest q;
    // A condition without a property must come back without one, since that means a test on the
    // object itself. The empty second group below must likewise survive as an empty group.
    q.general = {{1, 5, 13, QStringLiteral("50%_'; --"), {}}, {2, std::nullopt, 19, QStringLiteral("3;7"), {}}};
    q.groups = {{{1, 6, 9, QStringLiteral("45000"), QStringLiteral("45030")}}, {}};
    q.levels = {{2, std::nullopt}, {1, 7}};
    q.aggs = {{1, 8, AggAvg}};
    // Text, null and a date each have to keep their type, or the node would test another value
    // after decoding.
    q.node = {{0, QVariant(QStringLiteral("ООО Ромашка"))}, {1, nullValue()}, {2, dateTimeValue({2024, 1, 2}, {})}};
    EXPECT_EQ(DecodeSearchRequest(EncodeSearchRequest(q)), q);
}

TEST(SearchRequest, DecodingIsStrict)
{
    const QByteArray good = EncodeSearchRequest({{{1, 5, 3, QStringLiteral("x"), {}}}, {}, {}, {}, {}});
    QByteArray map;
    // Hand-made bytes: the array announces seven items, and an empty map follows the first two.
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

// A list past its bound is refused while it is read, before it is held whole.
TEST(SearchRequest, OversizedListsAreRefusedWhileDecoding)
{
    const SearchCond c{1, 5, 3, QStringLiteral("x"), {}};
    // Copies of a QList share their data, so 2000 groups of 2000 conditions cost little here; the
    // four million conditions appear only once encoded.
    const QList<SearchCond> many(2000, c);
    struct Case {
        SearchRequest request;
        const char* refusal;
    } cases[] = {
        {{many, QList<QList<SearchCond>>(2000, many), {}, {}, {}}, "Поиск слишком сложен: общих условий больше 100"},
        {{{c}, QList<QList<SearchCond>>(2000, {c}), {}, {}, {}}, "Поиск слишком сложен: групп условий больше 20"},
        {{{c}, {{c}, many}, {}, {}, {}}, "Поиск слишком сложен: условий в одной группе больше 100"},
        {{{c}, {}, QList<SearchLevel>(11, {1, 5}), {}, {}}, "Поиск слишком сложен: уровней группировки больше 10"},
        {{{c}, {}, {}, QList<SearchAgg>(11, {1, 5, AggSum}), {}}, "Поиск слишком сложен: итогов больше 10"},
        {{{c}, {}, {}, {}, QList<NodeCond>(11, {0, nullValue()})}, "Поиск слишком сложен: условий узла больше 10"},
    };
    // In the first case both the general list and the groups are too long; the refusal names the
    // general conditions.
    for (const Case& k : cases) {
        try {
            DecodeSearchRequest(EncodeSearchRequest(k.request));
            ADD_FAILURE() << "decoded: " << k.refusal;
        } catch (const FilterError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.refusal));
        }
    }
}
