/*
 * Checks that values put into a cell store, one by one or by decoding a packet into it, come back
 * with the same type and value. The reference for decoding is PacketCodec::decode: both decoders
 * get the same bytes, must agree cell by cell, and must both reject broken UTF-8. The last test
 * goes one level up and opens a ClientDataSet from encoded bytes, then sorts, edits and reads the
 * change log, and at the end feeds it a packet cut short.
 */
#include "CellStore.h"
#include "ClientDataSet.h"
#include "PacketCodec.h"
#include "RpcError.h"

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// The notation must be valid, since the parsed result is dereferenced without a test.
FieldDef fd(const char* notation)
{
    return *FieldDef::fromNotation(QString::fromUtf8(notation));
}

// Compares the type before the value, so a 16-bit integer that comes back as a plain int fails
// even if the two count as the same value.
void expectSame(const QVariant& got, const QVariant& want, const QString& where)
{
    EXPECT_EQ(got.metaType(), want.metaType()) << where.toStdString();
    EXPECT_TRUE(sameValue(got, want)) << where.toStdString() << ": " << debugText(got).toStdString() << " vs "
                                      << debugText(want).toStdString();
}

// One value of every kind the convention has, and those no cell holds.
QVariantList everyKind()
{
    // The greatest 64-bit integer times 1000, so the decimals made from it have units that need
    // more than 64 bits.
    const Int128 big = Int128(std::numeric_limits<qint64>::max()) * 1000;
    // The first three values are different kinds of nothing and must stay apart. The least int is
    // written as a subtraction because 2147483648 does not fit an int literal. The text of 70000
    // characters is longer than a 16-bit length can count, and the byte array with a zero byte
    // needs its explicit size.
    return {QVariant(), nullValue(), missingValue(), QVariant(true), QVariant(false), QVariant::fromValue(qint16(-7)),
        QVariant(-2147483647 - 1), QVariant(qint64(1) << 62), QVariant(-0.125),
        QVariant(std::numeric_limits<double>::infinity()), decimalValue(Decimal(-123456, 4)),
        decimalValue(Decimal(big, 2)), QVariant(QDate(1, 1, 1)), QVariant(QDate()),
        dateTimeValue(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), QVariant(QDateTime(QDate(2024, 1, 1), QTime(1, 2))),
        QVariant(QString()), QVariant(QStringLiteral("Ёлка \U0001F332")), QVariant(QString(70000, QChar(u'я'))),
        QVariant(QByteArray("\x00\x01", 2)), QVariant(QByteArray("abc")), QVariant(QByteArray()),
        QVariant(QStringList{QStringLiteral("x")})};
}

} // namespace

TEST(CellStoreTest, EveryValueReadsBackOfTheSameKind)
{
    const QVariantList values = everyKind();
    CellStore store(int(values.size()));
    const quint32 a = store.addRow();
    const quint32 b = store.addRow();
    store.setRow(a, values);
    // Row b has not been written yet while row a is full, so this shows both that new cells read
    // as Null and that filling a did not spill into b.
    for (int i = 0; i < values.size(); ++i)
        expectSame(store.value(b, i), nullValue(), QStringLiteral("new row, slot %1").arg(i));
    // Overwriting moves no neighbour: every cell once more, in reverse order.
    QVariantList reversed(values.rbegin(), values.rend());
    // Slot 0 now holds the string list in row b and the empty variant in row a, so nearly all
    // columns mix two kinds. Row a is then written a second time over its own values, and both
    // rows must still read back whole.
    store.setRow(b, reversed);
    store.setRow(a, values);
    for (int i = 0; i < values.size(); ++i) {
        expectSame(store.value(a, i), values[i], QStringLiteral("slot %1").arg(i));
        expectSame(store.value(b, i), reversed[i], QStringLiteral("reversed slot %1").arg(i));
    }
    EXPECT_EQ(store.rowValues(a).size(), values.size());
}

TEST(CellStoreTest, DecodesAPacketAsTheVariantDecoderDoes)
{
    DataPacket p;
    p.fields = {fd("id I"), fd("Name S0"), fd("Sum BCD38.2"), fd("Day D"), fd("At DT"), fd("Raw BY8"), fd("N SI"),
        fd("Big LI"), fd("F F"), fd("Ok B")};
    const Int128 big = Int128(std::numeric_limits<qint64>::max()) * 1000;
    // Row 8, for example, has eight two-byte letters and a four-byte emoji, 20 bytes of UTF-8.
    // Lengths grow to 1499 letters before starting over, and each seventh text is empty. Odd rows
    // carry the decimal past 64 bits, and each third row has a Null in Raw.
    for (int i = 0; i < 3000; ++i) {
        // Texts of every length up to past a block, non-BMP characters among them.
        const QString name
            = i % 7 == 0 ? QString() : QString(i % 1500, QChar(u'а' + i % 32)) + QStringLiteral("\U0001F600");
        p.rows.append({i, name, decimalValue(Decimal(i % 2 ? big : Int128(i), 2)), QDate(2024, 1, 1).addDays(i),
            dateTimeValue(QDate(1970, 1, 1), QTime(0, 0).addMSecs(i)),
            i % 3 ? QVariant(QByteArray(8, char(i))) : nullValue(), QVariant::fromValue(qint16(i)),
            QVariant(qint64(i) << 40), i / 3.0, QVariant(i % 2 == 0)});
    }
    const QByteArray bytes = PacketCodec::encode(p);
    const DataPacket decoded = PacketCodec::decode(bytes);
    CellStore store;
    // The callback receives the packet's fields and returns the row width. One slot more than the
    // fields is asked for, as a data set needs for calculated values, and it must read as Null in
    // each row.
    decodeIntoStore(
        bytes, [](const QList<FieldDef>& f) { return int(f.size()) + 1; }, store);
    ASSERT_EQ(store.width(), p.fields.size() + 1);
    ASSERT_EQ(store.rowCount(), quint32(p.rows.size()));
    for (int r = 0; r < decoded.rows.size(); ++r) {
        for (int c = 0; c < p.fields.size(); ++c)
            expectSame(store.value(quint32(r), c), decoded.rows[r][c], QStringLiteral("row %1 field %2").arg(r).arg(c));
        expectSame(store.value(quint32(r), int(p.fields.size())), nullValue(), QStringLiteral("extra slot"));
    }
}

TEST(CellStoreTest, MalformedTextFailsLikeEveryMalformedPacket)
{
    DataPacket p;
    p.fields = {fd("Name S10")};
    p.rows = {{QStringLiteral("ЖЖ")}};
    const QByteArray good = PacketCodec::encode(p);
    // The three cases are a lead byte without its second byte, a lead byte followed by a plain
    // letter, and an overlong form of the zero character. None of them is valid UTF-8.
    for (const char* bad : {"\xD0", "\xD0\x41", "\xC0\x80"}) {
        QByteArray bytes = good;
        const qsizetype at = bytes.indexOf(QStringLiteral("ЖЖ").toUtf8());
        ASSERT_GT(at, 0);
        // The two letters take four bytes, and the bad text is padded to four as well. The
        // packet's lengths stay right, so the text itself is what the decoders must reject.
        bytes.replace(at, 4, QByteArray(bad).leftJustified(4, 'x'));
        CellStore store;
        EXPECT_THROW(decodeIntoStore(
                         bytes, [](const QList<FieldDef>& f) { return int(f.size()); }, store),
            CodecError)
            << bad;
        EXPECT_THROW(PacketCodec::decode(bytes), CodecError) << bad;
    }
}

namespace {

// Delivers the packet encoded, as the transport does.
class EncodedSource : public ProviderSource {
public:
    DataPacket packet;
    bool truncated = false;
    ParamList getParams(const QString&) override { return {}; }
    DataPacket getRecords(const QString&, const ParamList&) override { return packet; }
    // This is where the data set gets its records when it opens. With truncated set, the last
    // three bytes are missing, so the packet ends in the middle of its data.
    Records fetchRecords(const QString&, const ParamList&) override
    {
        const QByteArray bytes = PacketCodec::encode(packet);
        return {{}, truncated ? bytes.left(bytes.size() - 3) : bytes};
    }
    ApplyResult applyUpdates(const QString&, const ChangePacket&, int, const ParamList&) override { return {}; }
    ParamList execute(const QString&, const ParamList& params) override { return params; }
};

} // namespace

TEST(CellStoreTest, DataSetOpenedFromEncodedRecordsEditsAndLogsAsBefore)
{
    EncodedSource source;
    source.packet.fields = {fd("id I"), fd("Name S20")};
    source.packet.rows = {{1, QStringLiteral("бета")}, {2, QStringLiteral("Альфа")}};
    ClientDataSet ds;
    ds.addInternalCalcField(fd("Upper S20"), [](const RecordRef& r) { return r.asString(u"Name").toUpper(); });
    ds.setSource(&source);
    ds.setProviderName(QStringLiteral("dsList"));
    ds.open();
    ds.setIndexFieldNames(QStringLiteral("Name"));
    ds.first();
    EXPECT_EQ(ds.asString(u"Upper"), QStringLiteral("АЛЬФА"));
    ds.edit();
    ds.setValue(u"Name", QStringLiteral("Яков"));
    ds.post();
    // Sorted by name, "Альфа" was first; renamed to "Яков" it moves behind "бета", to row index 1.
    // Column 2 is the calculated field, which post has worked out again from the new name. The
    // cursor moved along, so the old name can be read just below.
    EXPECT_EQ(ds.valueAt(1, 2).toString(), QStringLiteral("ЯКОВ"));
    EXPECT_EQ(ds.oldValue(u"Name").toString(), QStringLiteral("Альфа"));
    const ChangePacket delta = ds.changePacket();
    ASSERT_EQ(delta.rows.size(), 1);
    EXPECT_EQ(delta.rows[0].current[1], QVariant(QStringLiteral("Яков")));

    source.truncated = true;
    ds.close();
    // The decoding error must reach the caller as a DataSetError with a readable text, and the
    // failed open must leave the data set closed.
    try {
        ds.open();
        FAIL() << "a truncated packet was accepted";
    } catch (const DataSetError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Неверный ответ сервера"))) << e.text().toStdString();
    }
    EXPECT_FALSE(ds.isActive());
}
