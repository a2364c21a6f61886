// Writes a seed corpus for the fuzzers: <dir>/frame/* and <dir>/packet/*.

#include "FrameCodec.h"
#include "PacketCodec.h"
#include "RpcMessage.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace qrt;

namespace {

// True only when the file opened and took every byte. A seed left by an earlier run is replaced;
// the directory must already exist, since QFile does not create it.
bool write(const QString& dir, const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(dir).filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Builds one set of sample values and packets, writes the packets alone, then reuses them inside
// the messages. Exits with 2 for wrong arguments, 1 when a seed could not be written, 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString frames = root + QStringLiteral("/frame");
    const QString packets = root + QStringLiteral("/packet");
    // A directory that cannot be made shows up below as a failed write.
    QDir().mkpath(frames);
    QDir().mkpath(packets);

    // The rows below pick from this list by position (4 the small integer, 10 the date with time,
    // 11 the date), so add new values at the end. 1 << 40 does not fit 32 bits and 1 << 90 does
    // not fit 64. The byte array needs its explicit length because it starts with a zero byte.
    const QVariantList values
        = {emptyValue(), nullValue(), missingValue(), QVariant(true), QVariant::fromValue(qint16(-3)), QVariant(42),
            QVariant(qint64(1) << 40), QVariant(2.5), decimalValue(Decimal(Int128(1) << 90, 4)),
            decimalValue(Decimal(-12345, 2)), dateTimeValue(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
            QVariant(QDate(2024, 1, 1)), QVariant(QStringLiteral("Текст")), QVariant(QByteArray("\x00\x01", 2))};

    DataPacket p;
    p.fields = {*FieldDef::fromNotation(u"id AI"), *FieldDef::fromNotation(u"Name S50"),
        *FieldDef::fromNotation(u"Sum BCD19.4"), *FieldDef::fromNotation(u"When DT"), *FieldDef::fromNotation(u"Day D"),
        *FieldDef::fromNotation(u"Small SI"), *FieldDef::fromNotation(u"Flag B"), *FieldDef::fromNotation(u"Rate F"),
        *FieldDef::fromNotation(u"Ver BY8"), *FieldDef::fromNotation(u"Code S3!")};
    // Each row holds ten values in the order of the fields. The second is mostly Null, with an
    // empty value and a null QString among them.
    p.rows = {
        {QVariant(1), QVariant(QStringLiteral("Гвозди")), decimalValue(Decimal(15000, 4)), values[10], values[11],
            values[4], QVariant(false), QVariant(0.5), QVariant(QByteArray(8, '\1')), QVariant(QStringLiteral("RUB"))},
        {nullValue(), QVariant(QString()), nullValue(), emptyValue(), nullValue(), nullValue(), nullValue(),
            nullValue(), nullValue(), nullValue()}};
    p.properties.insert(QStringLiteral("Name"), QVariant(QStringLiteral("x")));

    ChangePacket c;
    c.fields = {*FieldDef::fromNotation(u"id AI"), *FieldDef::fromNotation(u"Name S50")};
    // Modify fills both value lists, Insert only the second and Delete only the first.
    // std::nullopt beside nullValue() puts both a value left out and a Null into the seed.
    c.rows = {{ChangeKind::Modify, {1, QStringLiteral("a")}, {std::nullopt, nullValue()}},
        {ChangeKind::Insert, {}, {-1, QStringLiteral("b")}}, {ChangeKind::Delete, {2, nullValue()}, {}}};
    ApplyResult a;
    a.errorCount = 1;
    a.errors = {{0, QStringLiteral("Ошибка")}};

    // The chain stops at the first failure, and ok then holds back the later writes too.
    bool ok = write(packets, QStringLiteral("data"), PacketCodec::encode(p))
        && write(packets, QStringLiteral("changes"), PacketCodec::encode(c))
        && write(packets, QStringLiteral("apply"), PacketCodec::encode(a));

    // The part filled in follows the operation: params for GetRecords, changes for ApplyUpdates,
    // and likewise packet and applied in the outcomes.
    ProviderRequest read;
    read.op = ProviderOp::GetRecords;
    read.provider = QStringLiteral("dsCAgent");
    read.params = ParamList{{QStringLiteral("@id_business"), 1, QStringLiteral("I")},
        {QStringLiteral("@Name"), QStringLiteral("Ива"), QStringLiteral("S255")}};
    ProviderRequest apply;
    apply.op = ProviderOp::ApplyUpdates;
    apply.provider = QStringLiteral("dsCAContact");
    apply.changes = c;
    ProviderOutcome records;
    records.packet = p;
    ProviderOutcome applied;
    applied.applied = a;

    // Requests and answers both, since the frame fuzzer tries its input as either.
    const QList<QByteArray> messages = {
        rpc::encodeHello(QStringLiteral("svc_Qort.Qort")),
        rpc::encodeCall(1, QStringLiteral("DoLogin"), values),
        rpc::encodeProviderCall(2, read),
        rpc::encodeProviderCall(3, apply),
        rpc::encodeWelcome(),
        rpc::encodeError(4, RpcError::Kind::DatabaseTimeout, QStringLiteral("Превышено время")),
        rpc::encodeCallResult(5, QVariant(1), values, {1, 2}),
        rpc::encodeProviderResult(6, ProviderOp::GetRecords, records),
        rpc::encodeProviderResult(7, ProviderOp::ApplyUpdates, applied),
    };
    QByteArray stream;
    for (int i = 0; i < messages.size(); ++i) {
        // Written without a frame header, because the fuzzer first decodes its whole input as one
        // message.
        ok = ok && write(frames, QStringLiteral("message%1").arg(i), messages[i]);
        stream += encodeFrame(messages[i]);
    }
    // The fuzzer takes its chunk size from the first byte: 3 % 16 + 1 gives 4 bytes, and the clear
    // top bit selects plain append.
    ok = ok && write(frames, QStringLiteral("stream"), QByteArray(1, '\3') + stream);
    if (!ok) {
        std::fprintf(stderr, "fuzz_seeds: cannot write to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
