#pragma once

// Data packets: typed columns and rows, as providers deliver them and as the
// export files store them; change packets: the rows a client changed.
// The wire and file encoding lives in PacketCodec (CBOR).

#include "QrtValue.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qrt {

// Field types in the catalogue's notation.
enum class FieldType {
    Integer, // I
    SmallInt, // SI
    AutoInc, // AI (read-only at the client)
    Boolean, // B
    Float, // F
    DateTime, // DT
    Date, // D
    String, // S n   (FixedChar flag for S n!)
    Bcd, // BCD p.s
    Bytes, // BY n  (BY8: row version)
    LargeInt, // 64-bit integer; not in the catalogue, used by local tables
};

enum FieldFlag : unsigned {
    FieldNoFlags = 0,
    FieldReadOnly = 1u << 0,
    FieldCalculated = 1u << 1, // "*": declared, never computed by the server
    FieldFixedChar = 1u << 2, // "!": fixed-length text
    FieldRequired = 1u << 3, // not nullable
    FieldInKey = 1u << 4, // part of the row's key for updates
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // S n: n; BY n: n; BCD: precision
    int scale = 0; // BCD: decimal places
    unsigned flags = FieldNoFlags;

    bool has(FieldFlag f) const { return (flags & f) != 0; }

    // Parses one item of the catalogue notation: "Name S50", "id AI",
    // "ISOCode S3!", "Sum BCD19.4", "x I*". nullopt when malformed.
    static std::optional<FieldDef> fromNotation(QStringView item);
    // The same item written back in the notation.
    QString notation() const;

    friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

// Converts a value to the convention's representation for the field's type
// (int for I/AI, qint16 for SI, Decimal with the field's scale for BCD ...).
// Empty and Null pass through. nullopt when the value cannot be converted.
std::optional<QVariant> coerceToField(const FieldDef& field, const QVariant& value);

// The characters of a value passed for a text parameter ("S n"), as the
// database counts them; -1 for a value that is no text there.
qsizetype parameterTextLength(const FieldDef& field, const QVariant& value);
// Whether a parameter's value keeps within its declared size: at most n
// characters for "S n". Declared sizes bind parameters only; delivered field
// values are never cut or refused for theirs.
bool fitsDeclaredSize(const FieldDef& field, const QVariant& value);

using Row = QVariantList;

struct DataPacket {
    QList<FieldDef> fields;
    QList<Row> rows;
    // Extra properties of the packet (for files: their own header values).
    QVariantMap properties;

    int fieldIndex(QStringView name) const; // without letter case; -1 if none
    bool operator==(const DataPacket& other) const;
};

enum class ChangeKind { Modify = 1, Insert = 2, Delete = 3 };

// One changed row. Original values of every field (Modify, Delete), new
// values of every field (Modify, Insert) where a field the client did not
// assign carries the "unassigned" marker: std::nullopt, distinct from Null.
struct ChangeRow {
    ChangeKind kind = ChangeKind::Modify;
    Row original;
    QList<std::optional<QVariant>> current;

    // The value of field i for the statement: current when assigned, else original.
    QVariant effective(int i) const;
};

struct ChangePacket {
    QList<FieldDef> fields;
    QList<ChangeRow> rows; // change-log order
};

// A row the server could not apply, reported back to the client.
struct ApplyError {
    int row = -1; // index into ChangePacket::rows
    QString message;
};

struct ApplyResult {
    int errorCount = 0;
    QList<ApplyError> errors;
};

} // namespace qrt
