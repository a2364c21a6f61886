/*
 * Translates field definitions to and from the catalogue's text notation and converts loose values
 * to the representation a field's type asks for. Both directions of the notation share one table
 * of codes; a code added there must also enter the pattern that parses it. The length check for
 * text parameters builds on the conversion: it converts first and then counts. The rest compares
 * packets value by value and picks the value of a changed row that a statement should use.
 */
#include "DataPacket.h"

#include <QRegularExpression>

namespace qrt {

namespace {

struct TypeCode {
    const char* code;
    FieldType type;
};

constexpr TypeCode kTypeCodes[] = {
    {"BCD", FieldType::Bcd},
    {"AI", FieldType::AutoInc},
    {"SI", FieldType::SmallInt},
    {"DT", FieldType::DateTime},
    {"BY", FieldType::Bytes},
    {"I", FieldType::Integer},
    {"B", FieldType::Boolean},
    {"F", FieldType::Float},
    {"D", FieldType::Date},
    {"S", FieldType::String},
    {"LI", FieldType::LargeInt},
};

QString typeCode(FieldType t)
{
    for (const auto& c : kTypeCodes)
        if (c.type == t)
            return QString::fromLatin1(c.code);
    return {};
}

} // namespace

// The pattern cuts an item into name, code, size, scale and marks; the checks after it refuse
// combinations the pattern lets through. "Sum BCD19.4" gives size 19 and scale 4. "Name S" and "x
// I5" give nullopt, the first for want of a size, the second for having one.
std::optional<FieldDef> FieldDef::fromNotation(QStringView item)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s+(BCD|AI|SI|DT|BY|LI|I|B|F|D|S)(\d+)?(?:\.(\d+))?([!*]*)\s*$)"));
    const auto m = re.match(item.toString());
    if (!m.hasMatch())
        return std::nullopt;
    FieldDef f;
    f.name = m.captured(1);
    const QString code = m.captured(2);
    for (const auto& c : kTypeCodes)
        if (code == QLatin1String(c.code))
            f.type = c.type;
    const bool hasSize = m.hasCaptured(3) && !m.captured(3).isEmpty();
    const bool hasScale = m.hasCaptured(4) && !m.captured(4).isEmpty();
    const bool needsSize = f.type == FieldType::String || f.type == FieldType::Bytes || f.type == FieldType::Bcd;
    if (hasSize != needsSize || (hasScale && f.type != FieldType::Bcd))
        return std::nullopt;
    if (hasSize)
        f.size = m.captured(3).toInt();
    // The scale may be left out: "BCD19" is read with scale 0.
    if (hasScale)
        f.scale = m.captured(4).toInt();
    const QString marks = m.captured(5);
    if (marks.contains(QLatin1Char('*')))
        f.flags |= FieldCalculated;
    if (marks.contains(QLatin1Char('!'))) {
        if (f.type != FieldType::String)
            return std::nullopt;
        f.flags |= FieldFixedChar;
    }
    // Read-only follows from the type and has no mark of its own, so notation() leaves it out and
    // parsing AI sets it again.
    if (f.type == FieldType::AutoInc)
        f.flags |= FieldReadOnly;
    return f;
}

QString FieldDef::notation() const
{
    QString s = name + QLatin1Char(' ') + typeCode(type);
    if (type == FieldType::String || type == FieldType::Bytes || type == FieldType::Bcd)
        s += QString::number(size);
    if (type == FieldType::Bcd)
        s += QLatin1Char('.') + QString::number(scale);
    if (has(FieldFixedChar))
        s += QLatin1Char('!');
    if (has(FieldCalculated))
        s += QLatin1Char('*');
    return s;
}

std::optional<QVariant> coerceToField(const FieldDef& field, const QVariant& value)
{
    const ValueKind k = valueKind(value);
    if (k == ValueKind::Empty || k == ValueKind::Null)
        return value;
    if (k == ValueKind::Missing || k == ValueKind::Unsupported)
        return std::nullopt;
    bool ok = true;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc: {
        // Fractions are refused, not rounded: 3.0 becomes 3, 3.5 gives nullopt. NaN differs from
        // itself and fails the first test, infinities fail the range tests, so the cast below gets
        // a whole number that fits.
        if (k == ValueKind::Decimal || k == ValueKind::Double) {
            const double d = k == ValueKind::Decimal ? value.value<Decimal>().toDouble() : value.toDouble();
            if (d != std::trunc(d) || d > 2147483647.0 || d < -2147483648.0)
                return std::nullopt;
            return QVariant(qint32(d));
        }
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || v > INT32_MAX || v < INT32_MIN)
            return std::nullopt;
        return QVariant(qint32(v));
    }
    case FieldType::SmallInt: {
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || v > INT16_MAX || v < INT16_MIN)
            return std::nullopt;
        // fromValue keeps the type qint16; the plain constructor would store an int.
        return QVariant::fromValue(qint16(v));
    }
    case FieldType::LargeInt: {
        const qlonglong v = value.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(qint64(v))) : std::nullopt;
    }
    case FieldType::Boolean:
        if (k == ValueKind::Bool)
            return value;
        if (k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64)
            return QVariant(value.toLongLong() != 0);
        return std::nullopt;
    case FieldType::Float: {
        const double d = k == ValueKind::Decimal ? value.value<Decimal>().toDouble() : value.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldType::Bcd: {
        if (k == ValueKind::Decimal)
            return decimalValue(value.value<Decimal>().rescaled(field.scale));
        if (k == ValueKind::Double)
            return decimalValue(Decimal::fromDouble(value.toDouble(), field.scale));
        // An integer starts as a decimal of scale 0 and is then brought to the field's scale, so 7
        // in a field of scale 2 is held as 7.00.
        if (k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::Int64)
            return decimalValue(Decimal(value.toLongLong(), 0).rescaled(field.scale));
        if (k == ValueKind::Text) {
            const auto d = Decimal::fromString(value.toString());
            return d ? std::optional<QVariant>(decimalValue(d->rescaled(field.scale))) : std::nullopt;
        }
        return std::nullopt;
    }
    case FieldType::DateTime:
        if (k == ValueKind::DateTime)
            return value;
        // A date alone becomes midnight of that day; the opposite conversion below drops the time.
        if (k == ValueKind::Date)
            return dateTimeValue(value.toDate(), QTime(0, 0));
        return std::nullopt;
    case FieldType::Date:
        if (k == ValueKind::Date)
            return value;
        if (k == ValueKind::DateTime)
            return QVariant(value.toDateTime().date());
        return std::nullopt;
    case FieldType::String:
        if (k == ValueKind::Bytes)
            return std::nullopt;
        if (k == ValueKind::Decimal)
            return QVariant(value.value<Decimal>().toString());
        return QVariant(value.toString());
    case FieldType::Bytes:
        if (k == ValueKind::Bytes)
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

qsizetype parameterTextLength(const FieldDef& field, const QVariant& value)
{
    if (field.type != FieldType::String)
        return -1;
    const auto text = coerceToField(field, value);
    if (!text || valueKind(*text) != ValueKind::Text)
        return -1;
    const QString s = text->toString();
    qsizetype n = 0;
    // A character outside the basic plane takes two UTF-16 units, and its low surrogate is not
    // counted: "A" followed by an emoji has three units and gives 2.
    for (const QChar c : s)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

bool fitsDeclaredSize(const FieldDef& field, const QVariant& value)
{
    // Empty, Null and values that cannot become text have the length -1 and therefore pass, as
    // does a field whose size is not positive.
    return field.type != FieldType::String || field.size <= 0 || parameterTextLength(field, value) <= field.size;
}

int DataPacket::fieldIndex(QStringView name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DataPacket::operator==(const DataPacket& other) const
{
    if (fields != other.fields || rows.size() != other.rows.size() || properties != other.properties)
        return false;
    for (int r = 0; r < rows.size(); ++r) {
        // Rows may differ in length, so the lengths are compared before the cells are indexed.
        if (rows[r].size() != other.rows[r].size())
            return false;
        for (int c = 0; c < rows[r].size(); ++c)
            if (!sameValue(rows[r][c], other.rows[r][c]))
                return false;
    }
    return true;
}

// An assigned Null is a value and wins over the original; nullopt falls back to it. In an inserted
// row without originals an unassigned field gives an empty QVariant. The index must not be
// negative.
QVariant ChangeRow::effective(int i) const
{
    if (i < current.size() && current[i].has_value())
        return *current[i];
    return i < original.size() ? original[i] : QVariant();
}

} // namespace qrt
