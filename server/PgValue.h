#pragma once

// Values of libpq results in the value convention: the type oids the
// convention maps, which columns read in the binary format to the same value
// as in text, and a value decoded from either format.

#include <QList>
#include <QVariant>

struct pg_result;

namespace qrt::server {

// Type oids of pg_type that the value convention maps.
namespace pgoid {
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
    kVoid = 2278,
};
} // namespace pgoid

// A result value in text format converted after its column type.
QVariant pgValue(unsigned typeOid, const char* text, int length);
// A result value in binary format; the same value pgValue gives for its text.
QVariant pgBinaryValue(unsigned typeOid, const char* data, int length);

// Whether a column of that type reads in the binary format to the same value
// as in text (time zones, float4 and unknown types read as text).
bool binaryReadable(unsigned typeOid);
// Whether a result of these column types reads in the binary format: every
// one of them does (and there is one at least).
bool binaryResultReadable(const QList<unsigned>& columnTypes);
// Whether every binary column of a result reads as its text would.
bool binaryResultReadable(const pg_result* res);

// A binary float8.
double pgBinaryFloat8(const char* data);
// A binary timestamp (microseconds since 2000-01-01) as milliseconds since
// 1970-01-01, cut as the text's first three fraction digits are.
qint64 pgTimestampMsecs(qint64 micros);

} // namespace qrt::server
