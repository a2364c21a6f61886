/*
 * Holds a table in memory with a cursor, an edit buffer, a change log, sorting, filtering, lookups
 * and aggregates. Values live in m_cells, while RowData objects, owned by m_store, m_deleted or
 * m_pendingRow, carry status and order; m_view lists raw pointers to the rows shown, in sort
 * order. An edit works on m_buffer, post writes it to the cells and marks the row, and
 * applyUpdates sends the marked rows to the provider. Moving the cursor, sorting or filtering
 * first goes through checkBrowseMode, which posts an open edit. Cached lookups, aggregates and
 * view snapshots are stamped with m_version, so code that changes rows or values must raise it.
 */
#include "ClientDataSet.h"

#include "Clock.h"
#include "RpcError.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

namespace qrt::client {

namespace detail {

// A row is known by its address: m_view, m_editRow and the lookup index hold plain pointers to it.
// Rows are therefore allocated one by one and must not be freed before those pointers are dropped.
struct RowData {
    quint32 cells = 0; // row of the cell store: data fields, then internal-calc
    std::unique_ptr<QVariantList> original; // first originals of a modified row
    UpdateStatus status = UpdateStatus::Unmodified;
    qint64 order = 0; // natural order
    quint64 id = 0; // bookmark
    quint64 seq = 0; // place in the change log
    // Position in m_store, which lets removeFromStore work without a search and serves as the
    // row's bit number in a ViewRows snapshot. It has to be corrected whenever the row moves
    // within m_store.
    size_t storeIndex = 0;
};

} // namespace detail

using detail::RowData;

namespace {

// The gap left between neighbouring rows, so that a row can be inserted between two others by
// taking the middle. Inserting at the same place about twenty times uses the gap up, and then
// renumberOrder spreads the rows again.
constexpr qint64 kOrderStep = qint64(1) << 20;

QString tr(const char* text)
{
    return QString::fromUtf8(text);
}

bool isNumericType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Bcd:
        return true;
    default:
        return false;
    }
}

const char* const kMonthNames[] = {
    "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const kMonthShort[] = {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"};
const char* const kDayNames[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};
const char* const kDayShort[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

// Splits a mask at ";" outside quotes.
QStringList maskSections(const QString& mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : mask) {
        // The quotes stay in the section text because parseSection reads them again. A ";" between
        // quotes stays part of its section.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last piece is added even when empty, so the result has at least one section and callers
    // may take the first.
    out.append(cur);
    return out;
}

// Digit stands for "#", Zero for "0"; text is filled for Literal tokens.
struct Token {
    enum Kind { Digit, Zero, Point, Literal } kind;
    QString text;
};

// One ";"-separated part of a number mask, parsed once.
struct MaskSection {
    QList<Token> tokens;
    bool thousands = false;
    int intPlaces = 0; // "0" and "#" before the point
    int maxDec = 0; // placeholders after the point
    int minDec = 0; // up to the last "0" after the point
    int minInt = 0; // from the first "0" before the point
    bool empty = true;
};

// A mask's sections (positive; negative; zero) and the first one's decimals,
// which choose the section by the value as it will be shown.
struct NumberMask {
    QList<MaskSection> sections;
    int shownDec = 0;
};

// For "#,##0.00" the result is thousands set, intPlaces 4, minInt 1, maxDec 2 and minDec 2. The
// comma leaves no token; it just switches grouping on.
MaskSection parseSection(const QString& section)
{
    MaskSection m;
    m.empty = section.isEmpty();
    bool seenPoint = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            // A quote that is not closed takes the rest of the section as literal text.
            const int end = int(section.indexOf(c, i + 1));
            const QString lit = end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
            m.tokens.append(Token{Token::Literal, lit});
            i = end < 0 ? int(section.size()) : end;
        } else if (c == u'0') {
            m.tokens.append(Token{Token::Zero, QString()});
        } else if (c == u'#') {
            m.tokens.append(Token{Token::Digit, QString()});
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            m.tokens.append(Token{Token::Point, QString()});
        } else if (c == u',' && !seenPoint) {
            m.thousands = true;
        } else {
            // A second point, or a comma after the point, ends up here and is printed as it
            // stands.
            m.tokens.append(Token{Token::Literal, QString(c)});
        }
    }
    bool afterPoint = false;
    for (const Token& t : m.tokens) {
        if (t.kind == Token::Point) {
            afterPoint = true;
        } else if (t.kind == Token::Digit || t.kind == Token::Zero) {
            if (afterPoint) {
                ++m.maxDec;
                if (t.kind == Token::Zero)
                    m.minDec = m.maxDec;
            } else {
                ++m.intPlaces;
                if (t.kind == Token::Zero && m.minInt == 0)
                    m.minInt = -m.intPlaces; // places from here on, fixed below
            }
        }
    }
    // The negative mark becomes a count of places from the first "0" to the point. In "#00" the
    // first "0" is place 2 of 3, so -2 turns into 3 - 2 + 1 = 2.
    if (m.minInt < 0)
        m.minInt = m.intPlaces + m.minInt + 1;
    return m;
}

NumberMask parseMask(const QString& mask)
{
    NumberMask m;
    for (const QString& section : maskSections(mask))
        m.sections.append(parseSection(section));
    const QString s0 = maskSections(mask).first();
    const int p = int(s0.indexOf(u'.'));
    // Only the first section's decimals count here: "0.00;-0.0" gives 2, whatever section is used
    // in the end.
    if (p >= 0)
        for (int i = p + 1; i < s0.size(); ++i)
            m.shownDec += (s0[i] == u'0' || s0[i] == u'#') ? 1 : 0;
    return m;
}

// Grids format every cell of a column with one mask: each is parsed once.
const NumberMask& cachedMask(const QString& mask)
{
    // One cache per thread, so no lock is needed. The reference returned holds only until the next
    // call on that thread, which may insert or clear; a caller must be done with it by then.
    thread_local QHash<QString, NumberMask> cache;
    auto it = cache.constFind(mask);
    if (it != cache.constEnd())
        return *it;
    // Bounds the memory when masks are made up at run time; the masks in use are simply parsed
    // again.
    if (cache.size() >= 512)
        cache.clear();
    return *cache.insert(mask, parseMask(mask));
}

QString absDigits(Int128 units)
{
    if (units < 0)
        units = -units;
    // A 128-bit number has at most 39 digits, so the buffer suffices. The loop runs at least once,
    // which makes 0 come out as "0".
    char buf[48];
    int n = 0;
    do {
        buf[n++] = char('0' + int(units % 10));
        units /= 10;
    } while (units > 0);
    std::reverse(buf, buf + n);
    return QString::fromLatin1(buf, n);
}

// Rounds the value to the section's decimals, cuts its digits into an integer and a fraction text,
// then walks the tokens and puts the digits in. 1234.5 under "#,##0.00" becomes units 123450, the
// parts "1234" and "50", and the text "1 234,50".
QString formatSection(const MaskSection& m, const Decimal& value, bool withSign)
{
    const QList<Token>& tokens = m.tokens;
    const int maxDec = m.maxDec;
    const Decimal r = value.rescaled(maxDec);
    QString digits = absDigits(r.units());
    // Pads until at least one integer digit is left after the cut. For 0.05 with two decimals the
    // units are 5, and "5" becomes "005", cut into "0" and "05".
    if (digits.size() <= maxDec)
        digits = QString(maxDec - digits.size() + 1, QLatin1Char('0')) + digits;
    QString intDigits = digits.left(digits.size() - maxDec);
    QString frac = digits.right(maxDec);
    // Trailing zeros go down to the last "0" of the mask: under "0.##" the fraction "50" becomes
    // "5", and "00" disappears together with the comma.
    while (frac.size() > m.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // Without a "0" before the point a zero integer part is not shown: 0.5 under "#.##" gives
    // ",5".
    if (intDigits == QLatin1String("0") && m.minInt == 0)
        intDigits.clear();
    while (intDigits.size() < m.minInt)
        intDigits.prepend(u'0');
    // The sign is taken from the rounded value, so -0.001 with two decimals does not show as minus
    // zero.
    const bool negative = withSign && r.units() < 0;

    QString out;
    out.reserve(intDigits.size() * 4 / 3 + frac.size() + 8);
    if (negative)
        out += u'-';
    const int P = m.intPlaces;
    const int D = int(intDigits.size());
    int placeholder = 0;
    int fracIndex = 0;
    bool emittedDigit = false;
    bool inFrac = false;
    auto emitDigit = [&](int d) {
        // Groups are counted from the right end. With 4 digits the space comes before digit 1, as
        // (4 - 1) % 3 is 0.
        if (m.thousands && d > 0 && (D - d) % 3 == 0)
            out += u' ';
        out += intDigits[d];
        emittedDigit = true;
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Point) {
            inFrac = true;
            // A mask such as ".00" has no integer placeholder, yet the integer digits must not be
            // lost: 12.5 gives "12,50".
            if (P == 0) {
                for (int d = 0; d < D; ++d)
                    emitDigit(d);
            }
            if (!frac.isEmpty())
                out += u',';
            continue;
        }
        if (t.kind == Token::Literal) {
            // A literal between integer placeholders is dropped until a digit has been written.
            // Under "##-##" the number 1234 gives "12-34", but 12 gives "12". Literals before the
            // first and after the last placeholder are kept.
            if (inFrac || emittedDigit || placeholder == 0 || placeholder >= P)
                out += t.text;
            continue;
        }
        if (inFrac) {
            if (fracIndex < frac.size())
                out += frac[fracIndex];
            ++fracIndex;
            continue;
        }
        // Negative while the number has fewer digits than the mask has places; such a placeholder
        // prints nothing. If the number is longer, the first placeholder also prints the surplus:
        // 12345 under "0" prints 1234 there and then 5.
        const int first = D - P + placeholder; // digit index of this placeholder
        if (placeholder == 0) {
            for (int d = 0; d < std::max(0, first); ++d)
                emitDigit(d);
        }
        if (first >= 0)
            emitDigit(first);
        ++placeholder;
    }
    // For a section with neither a point nor an integer placeholder the digits follow its
    // literals.
    if (!inFrac && P == 0) {
        for (int d = 0; d < D; ++d)
            emitDigit(d);
    }
    return out.trimmed();
}

QString generalNumber(double v)
{
    QString s = QLocale::c().toString(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString generalDecimal(const Decimal& d)
{
    QString s = d.toString();
    // Zeros are cut only behind a point, so 100 keeps its zeros while 12.500 becomes 12,5.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString formatNumber(const QString& mask, const Decimal& value)
{
    if (mask.isEmpty())
        return generalDecimal(value);
    const NumberMask& m = cachedMask(mask);
    // The section is chosen by the value as it will be shown.
    const Decimal shown = value.rescaled(m.shownDec);
    // A value that rounds to zero takes the third section, negative ones too: -0.001 under
    // "0.00;-0.00;-" gives "-".
    if (shown.units() == 0 && m.sections.size() >= 3 && !m.sections[2].empty)
        return formatSection(m.sections[2], value, false);
    // The second section brings its own sign, so formatSection is told not to add one. If that
    // section is missing or empty, the first is used and the minus is added.
    if (value.units() < 0 && m.sections.size() >= 2 && !m.sections[1].empty)
        return formatSection(m.sections[1], value, false);
    return formatSection(m.sections.first(), value, true);
}

QString formatNumber(const QString& mask, double value)
{
    // NaN, infinities and numbers from 1e30 up are written in the general form, whatever the mask
    // says.
    if (!std::isfinite(value) || std::fabs(value) >= 1e30)
        return generalNumber(value);
    if (mask.isEmpty())
        return generalNumber(value);
    // Exact decimal digits of the shortest form, so 1.005 rounds to 1.01.
    if (std::fabs(value) < 1e-15)
        value = 0.0;
    const QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const auto d = Decimal::fromString(text);
    if (!d)
        return generalNumber(value);
    return formatNumber(mask, *d);
}

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // Tells minutes from months for "m". In "dd.mm.yyyy hh:mm" the first "mm" is the month; the
    // second follows the hour and gives minutes. Separators such as ":" leave the flag alone,
    // other date and time letters clear it.
    bool afterHour = false;
    for (int i = 0; i < mask.size();) {
        const QChar c = mask[i];
        if (c == u'\'' || c == u'"') {
            const int end = int(mask.indexOf(c, i + 1));
            out += end < 0 ? mask.mid(i + 1) : mask.mid(i + 1, end - i - 1);
            i = end < 0 ? int(mask.size()) : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        int n = 1;
        // The length of a run of the same letter, without regard to case, chooses the form of the
        // part.
        while (i + n < mask.size() && mask[i + n].toLower() == lc)
            ++n;
        switch (lc.unicode()) {
        // Qt numbers weekdays from 1 for Monday, and the name tables start with Monday, hence the
        // minus 1. Five or more letters give the whole date.
        case u'd':
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kDayShort[date.dayOfWeek() - 1]);
            else if (n == 4)
                out += QString::fromUtf8(kDayNames[date.dayOfWeek() - 1]);
            else
                out += pad(date.day(), 2) + u'.' + pad(date.month(), 2) + u'.' + pad(date.year(), 4);
            afterHour = false;
            break;
        case u'm':
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += QString::fromUtf8(kMonthShort[date.month() - 1]);
            else
                out += QString::fromUtf8(kMonthNames[date.month() - 1]);
            afterHour = false;
            break;
        case u'y':
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            afterHour = false;
            break;
        case u'h':
            out += n == 1 ? QString::number(time.hour()) : pad(time.hour(), 2);
            afterHour = true;
            break;
        case u'n':
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            afterHour = false;
            break;
        case u's':
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            afterHour = false;
            break;
        case u'z':
            out += n >= 3 ? pad(time.msec(), 3) : QString::number(time.msec());
            afterHour = false;
            break;
        case u'/':
            out += QString(n, QLatin1Char('.'));
            break;
        default:
            // Copied from the mask itself, not from the lowered character, so other letters keep
            // their case.
            out += mask.mid(i, n);
            break;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant& value, FieldType type, const QString& mask)
{
    const ValueKind k = valueKind(value);
    switch (k) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
    case ValueKind::Unsupported:
        return {};
    case ValueKind::Bool: {
        // A mask of exactly two parts holds the texts for true and false, in that order; any other
        // mask gives the default words.
        const QStringList parts = mask.split(QLatin1Char(';'));
        if (parts.size() == 2)
            return value.toBool() ? parts[0] : parts[1];
        return value.toBool() ? tr("Да") : tr("Нет");
    }
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        if (mask.isEmpty())
            return QString::number(value.toLongLong());
        return formatNumber(mask, Decimal(value.toLongLong(), 0));
    case ValueKind::Double:
        return formatNumber(mask, value.toDouble());
    case ValueKind::Decimal:
        return formatNumber(mask, value.value<Decimal>());
    case ValueKind::Date:
        // Midnight is taken in UTC, where no clock change can remove it, so the date cannot shift.
        return formatDateTime(mask.isEmpty() ? QStringLiteral("dd.mm.yyyy") : mask, value.toDate().startOfDay(Qt::UTC));
    case ValueKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty())
            return formatDateTime(mask, dt);
        // A date-time at exactly midnight is shown without a time, even in a date-time field.
        if (type == FieldType::Date || dt.time() == QTime(0, 0))
            return formatDateTime(QStringLiteral("dd.mm.yyyy"), dt);
        return formatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), dt);
    }
    case ValueKind::Text:
        return value.toString();
    case ValueKind::Bytes:
        return {};
    }
    return {};
}

// Null, bytes and a text that is no number all give 0.0, so a caller that must tell them from a
// real zero has to check the kind first.
double valueAsFloat(const QVariant& v)
{
    if (const auto n = numericValue(v))
        return *n;
    if (valueKind(v) == ValueKind::Text)
        return parseTypedNumber(v.toString()).value_or(0.0);
    return 0.0;
}

qint64 valueAsInteger(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Bool:
    case ValueKind::Int16:
    case ValueKind::Int32:
    case ValueKind::Int64:
        return v.toLongLong();
    default:
        // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The value passes through a
        // double on this path, unlike the integer kinds above.
        return qint64(std::llround(valueAsFloat(v)));
    }
}

QString valueAsString(const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return {};
    // Unlike the display form, a decimal keeps the point and its trailing zeros here.
    case ValueKind::Decimal:
        return v.value<Decimal>().toString();
    case ValueKind::Date:
        return DayText(v.toDate());
    case ValueKind::DateTime:
        return formatValue(v, FieldType::DateTime);
    default:
        return v.toString();
    }
}

bool FieldInfo::isNumeric() const
{
    return isNumericType(def.type);
}

// ---- RecordRef -------------------------------------------------------------

QVariant RecordRef::value(int field) const
{
    // A stored field comes from the edit buffer when the record carries one, else from the cells.
    // The kind is tested as well as the slot, because a packet field taken over by a client
    // calculation has a slot but must be computed.
    const FieldInfo& f = m_ds->m_fields.at(field);
    if (f.slot >= 0 && f.kind != FieldKind::Calculated && f.kind != FieldKind::Lookup)
        return m_ds->storedValue(m_row, m_values, f.slot);
    return m_ds->computedValue(field, m_row, m_values);
}

std::optional<QStringView> RecordRef::textView(int field) const
{
    const FieldInfo& f = m_ds->m_fields.at(field);
    const CellStore& cells = m_ds->m_cells;
    // A missing result does not mean Null: it tells the caller to use value() instead, because the
    // row is being edited, the field is computed or the cell holds no plain text. Null and Empty
    // cells give an empty view.
    if (m_values || !m_row || f.slot < 0 || f.slot >= cells.width() || f.kind == FieldKind::Calculated
        || f.kind == FieldKind::Lookup)
        return std::nullopt;
    switch (cells.kind(m_row->cells, f.slot)) {
    // Points straight into the cell store, so the view must not be kept past a reload or close of
    // the data set.
    case CellStore::Text:
        return cells.text(m_row->cells, f.slot);
    case CellStore::Empty:
    case CellStore::Null:
        return QStringView();
    default:
        return std::nullopt;
    }
}

std::optional<Decimal> RecordRef::numberView(int field, int scale, bool& isNull) const
{
    isNull = false;
    const FieldInfo& f = m_ds->m_fields.at(field);
    const CellStore& cells = m_ds->m_cells;
    if (m_values || !m_row || f.slot < 0 || f.slot >= cells.width() || f.kind == FieldKind::Calculated
        || f.kind == FieldKind::Lookup)
        return std::nullopt;
    const CellStore::Kind k = cells.kind(m_row->cells, f.slot);
    const quint64 p = cells.payload(m_row->cells, f.slot);
    switch (k) {
    // Null is reported through isNull, with a zero of the asked scale as the number. This keeps it
    // apart from a missing result, which means that the value has to be read as a variant.
    case CellStore::Empty:
    case CellStore::Null:
        isNull = true;
        return Decimal(0, scale);
    case CellStore::Int16:
    case CellStore::Int32:
    case CellStore::Int64:
        return Decimal(qint64(p), 0).rescaled(scale);
    case CellStore::Double:
        return Decimal::fromDouble(std::bit_cast<double>(p), scale);
    default:
        if (k >= CellStore::Decimal0)
            return Decimal(qint64(p), k - CellStore::Decimal0).rescaled(scale);
        return std::nullopt;
    }
}

QVariant RecordRef::value(QStringView name) const
{
    return value(m_ds->requireField(name));
}

QVariant RecordRef::valueOrNull(QStringView name) const
{
    // An unknown field gives an empty variant where value(name) would throw.
    const int i = m_ds->fieldIndex(name);
    return i < 0 ? QVariant() : value(i);
}

Bookmark RecordRef::bookmark() const
{
    // 0 stands for no row; rowOfBookmark refuses it in turn.
    return m_row ? m_row->id : 0;
}

// ---- ClientDataSet ------------------------------------------------------------

struct ClientDataSet::FieldSettings {
    // An unset member leaves the field as the packet or the client declared it. The settings are
    // kept apart from m_fields, so they survive a close and are applied again when the fields are
    // rebuilt.
    std::optional<QString> label, displayFormat, editFormat;
    std::optional<bool> visible, readOnly;
    TextHook getText;
};

ClientDataSet::ClientDataSet(QObject* parent)
    : QObject(parent)
{
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::fire(const Handler& h)
{
    if (h)
        h(*this);
}

void ClientDataSet::setSource(ProviderSource* source)
{
    // Parameters belong to the source and provider together, so they are forgotten here and read
    // again at the next use. The open rows stay as they are.
    m_source = source;
    m_params.clear();
    m_paramsFetched = false;
}

void ClientDataSet::setProviderName(const QString& provider)
{
    // Setting the same name again, in whatever case, keeps the parameter values already filled in.
    if (provider.compare(m_provider, Qt::CaseInsensitive) != 0) {
        m_params.clear();
        m_paramsFetched = false;
    }
    m_provider = provider;
}

ParamList& ClientDataSet::params()
{
    // The list is fetched at the first use that finds both a source and a provider name. Before
    // that the callers get an empty list, so setParam throws and setParamIfExists answers false.
    if (!m_paramsFetched && m_source && !m_provider.isEmpty()) {
        m_params = m_source->cachedParams(m_provider);
        m_paramsFetched = true;
    }
    return m_params;
}

bool ClientDataSet::hasParam(QStringView name)
{
    return paramIndex(params(), name) >= 0;
}

void ClientDataSet::setParam(QStringView name, const QVariant& value)
{
    if (!setParamIfExists(name, value))
        throw DataSetError(tr("Параметр %1 не найден у провайдера %2").arg(name.toString(), m_provider));
}

bool ClientDataSet::setParamIfExists(QStringView name, const QVariant& value)
{
    ParamList& list = params();
    const int i = paramIndex(list, name);
    if (i < 0)
        return false;
    list[i].value = value;
    return true;
}

QVariant ClientDataSet::paramValue(QStringView name)
{
    const ParamList& list = params();
    const int i = paramIndex(list, name);
    return i < 0 ? QVariant() : list[i].value;
}

void ClientDataSet::execute()
{
    if (!m_source || m_provider.isEmpty())
        throw DataSetError(tr("Не задан провайдер данных"));
    const ParamList answer = m_source->execute(m_provider, params());
    // Answers are matched by name and copied back into the local list, leaving plain input
    // parameters as the caller set them.
    for (const ProviderParam& p : answer) {
        const int i = paramIndex(m_params, p.name);
        if (i >= 0 && p.direction != ParamDirection::Input)
            m_params[i].value = p.value;
    }
}

// ---- opening and closing ---------------------------------------------------------

void ClientDataSet::open()
{
    // An open data set is not read again; reopenKeepPosition closes it first for that.
    if (isActive())
        return;
    if (!m_source || m_provider.isEmpty())
        throw DataSetError(tr("Не задан провайдер данных"));
    fire(m_events.beforeOpen);
    ProviderSource::Records records = m_source->fetchRecords(m_provider, params());
    // The source answers in one of two forms: encoded bytes are decoded straight into cells, and a
    // ready packet is copied row by row.
    if (records.encoded.isEmpty())
        loadPacket(std::move(records.packet));
    else
        loadEncoded(records.encoded);
    fire(m_events.afterOpen);
}

void ClientDataSet::open(DataPacket packet)
{
    close();
    fire(m_events.beforeOpen);
    loadPacket(std::move(packet));
    fire(m_events.afterOpen);
}

void ClientDataSet::createDataSet(const QList<FieldDef>& fields)
{
    DataPacket p;
    p.fields = fields;
    open(std::move(p));
}

// Lays out the slots: packet fields take their column number, internal-calc fields follow, and
// other client fields get -1 as they are not stored. Three packet fields, an internal one and a
// calculated one get 0, 1, 2, 3 and -1.
void ClientDataSet::buildFields(const QList<FieldDef>& dataFields)
{
    m_fields.clear();
    m_fieldByName.clear();
    for (const FieldDef& d : dataFields) {
        FieldInfo f;
        f.def = d;
        f.readOnly = d.has(FieldReadOnly);
        f.slot = int(m_fields.size());
        m_fields.append(f);
    }
    m_dataFieldCount = int(m_fields.size());
    int stored = m_dataFieldCount;
    for (const FieldInfo& c : m_clientFields) {
        // A declared calculated field of the packet is computed by the client field of that name.
        int existing = -1;
        for (int i = 0; i < m_dataFieldCount; ++i)
            if (m_fields[i].def.name.compare(c.def.name, Qt::CaseInsensitive) == 0)
                existing = i;
        if (existing >= 0) {
            // A packet field of the same name wins over the client's declaration unless the packet
            // itself marks it as calculated; then it keeps its slot but takes over the client's
            // kind and function.
            if (!m_fields[existing].def.has(FieldCalculated))
                continue;
            FieldInfo& f = m_fields[existing];
            f.kind = c.kind;
            f.calc = c.calc;
            f.lookup = c.lookup;
            continue;
        }
        FieldInfo f = c;
        f.slot = c.kind == FieldKind::InternalCalc ? stored++ : -1;
        m_fields.append(f);
    }
    m_storedCount = stored;
    for (int i = 0; i < m_fields.size(); ++i) {
        applySettings(m_fields[i]);
        const QString key = m_fields[i].def.name.toLower();
        // Of two fields with the same name the first stays reachable by name, the other just by
        // index.
        if (!m_fieldByName.contains(key))
            m_fieldByName.insert(key, i);
    }
}

// Must come to the same number as m_storedCount in buildFields. It is worked out separately
// because the cells are laid out before the old fields may be replaced.
int ClientDataSet::storedWidth(const QList<FieldDef>& dataFields) const
{
    int width = int(dataFields.size());
    for (const FieldInfo& c : m_clientFields) {
        const bool named = std::any_of(dataFields.begin(), dataFields.end(),
            [&c](const FieldDef& d) { return d.name.compare(c.def.name, Qt::CaseInsensitive) == 0; });
        if (c.kind == FieldKind::InternalCalc && !named)
            ++width;
    }
    return width;
}

void ClientDataSet::loadPacket(DataPacket&& packet)
{
    // Checked for the whole packet before the store is touched, so a malformed one leaves the
    // present rows in place.
    for (const Row& r : packet.rows)
        if (r.size() != packet.fields.size())
            throw DataSetError(tr("Пакет данных повреждён: число значений строки не совпадает с числом полей"));
    CellStore cells(storedWidth(packet.fields));
    cells.reserveRows(packet.rows.size());
    // The row list covers the packet's fields; slots of internal-calc fields stay Null until
    // loadStore computes them.
    for (const Row& r : packet.rows)
        cells.setRow(cells.addRow(), r);
    packet.rows.clear();
    loadStore(packet.fields, std::move(cells));
}

void ClientDataSet::loadEncoded(const QByteArray& bytes)
{
    QList<FieldDef> fields;
    CellStore cells;
    try {
        // Decodes into a local store. The callback notes the field list, which is known before the
        // first row, and answers the width. When decoding fails, the data set's own rows have not
        // been touched.
        decodeIntoStore(
            bytes,
            [this, &fields](const QList<FieldDef>& f) {
                fields = f;
                return storedWidth(f);
            },
            cells);
    } catch (const CodecError& e) {
        throw DataSetError(tr("Неверный ответ сервера: %1").arg(e.message()));
    }
    loadStore(fields, std::move(cells));
}

// Swaps in new cells. The order matters: the fields are needed to check the sort and to compile
// the filter, internal values must be computed before rows are filtered and sorted by them, and
// listeners are told once the view and the cursor are ready.
void ClientDataSet::loadStore(const QList<FieldDef>& dataFields, CellStore&& cells)
{
    dropStore();
    buildFields(dataFields);
    m_cells = std::move(cells);
    QList<SortField> sort;
    for (const SortField& s : m_sort) {
        // Sort fields that the new data lacks, or that are now computed on reading, are dropped.
        // The index name goes with them, since it no longer describes the order.
        const int i = fieldIndex(s.field);
        if (i >= 0 && m_fields[i].kind != FieldKind::Calculated && m_fields[i].kind != FieldKind::Lookup)
            sort.append(s);
    }
    if (sort.size() != m_sort.size()) {
        m_sort = sort;
        m_indexName.clear();
    }
    // The compiled filter holds field indexes, so it is compiled anew for each load.
    m_compiledFilter = m_filter.compile(filterFields());

    const quint32 rows = m_cells.rowCount();
    m_store.reserve(rows);
    for (quint32 i = 0; i < rows; ++i) {
        auto row = std::make_unique<RowData>();
        row->cells = i;
        // Rows get 1048576, 2097152 and so on: the order they came in, with room between them.
        m_lastOrder += kOrderStep;
        row->order = m_lastOrder;
        row->id = m_nextId++;
        row->storeIndex = m_store.size();
        m_store.push_back(std::move(row));
    }
    if (m_storedCount > m_dataFieldCount)
        for (auto& row : m_store)
            computeInternal(row.get(), nullptr);
    const DataSetState was = m_state;
    // Set directly rather than through setState, which would signal at once, while the view is
    // still empty.
    m_state = DataSetState::Browse;
    rebuildView(nullptr);
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    ++m_version;
    if (was != m_state) {
        emit stateChanged();
        emit activeChanged(true);
    }
    notifyReset();
    notifyCursor();
}

// The raw pointers in m_editRow and m_view go together with the rows they point to. m_nextId is
// not reset, so a bookmark from before a reload does not match a new row.
void ClientDataSet::dropStore()
{
    m_pendingRow.reset();
    m_editRow = nullptr;
    m_buffer.clear();
    m_view.clear();
    m_store.clear();
    m_deleted.clear();
    m_cells = CellStore();
    m_updateErrors.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_lastOrder = 0;
    m_aggCache.clear();
    m_lookupIndex.clear();
}

void ClientDataSet::close()
{
    if (!isActive())
        return;
    // An edit in progress is not posted: dropStore discards the buffer and the logged changes
    // along with the rows.
    fire(m_events.beforeClose);
    dropStore();
    m_fields.clear();
    m_fieldByName.clear();
    m_dataFieldCount = m_storedCount = 0;
    ++m_version;
    setState(DataSetState::Inactive);
    emit activeChanged(false);
    notifyReset();
    notifyCursor();
    fire(m_events.afterClose);
}

// The key values have to be read before close, which drops them. If a key field is missing or the
// row is gone, the old record number is used: record 10 of a table that now has 7 rows becomes 7.
void ClientDataSet::reopenKeepPosition(const QStringList& keyFields)
{
    const int rec = isActive() ? recNo() : 0;
    QVariantList keys;
    bool haveKeys = false;
    if (isActive() && !isEmpty() && !keyFields.isEmpty()) {
        haveKeys = true;
        for (const QString& k : keyFields) {
            const int i = fieldIndex(k);
            if (i < 0) {
                haveKeys = false;
                break;
            }
            keys.append(value(i));
        }
    }
    close();
    open();
    if (haveKeys && locate(keyFields, keys, LocateCaseInsensitive))
        return;
    if (rec > 0 && !isEmpty())
        setRecNo(std::min(rec, recordCount()));
}

DataPacket ClientDataSet::toPacket() const
{
    DataPacket p;
    for (int i = 0; i < m_dataFieldCount; ++i)
        p.fields.append(m_fields[i].def);
    std::vector<const RowData*> rows;
    rows.reserve(m_store.size());
    // Takes the rows from the store, not the view, so filtered-out rows are included and the order
    // is the natural one. A row being edited gives its buffer; a new row not yet posted is not in
    // the store and is left out.
    for (const auto& r : m_store)
        rows.push_back(r.get());
    std::sort(rows.begin(), rows.end(), [](const RowData* a, const RowData* b) { return a->order < b->order; });
    p.rows.reserve(qsizetype(rows.size()));
    for (const RowData* r : rows) {
        const QVariantList& v = valuesOf(r);
        // Cuts off the internal-calc values behind the data fields.
        p.rows.append(v.mid(0, m_dataFieldCount));
    }
    return p;
}

// ---- fields -------------------------------------------------------------------

int ClientDataSet::fieldIndex(QStringView name) const
{
    // Names are ASCII as a rule: lowered on the stack and looked up without a
    // copy (grids ask for every cell they draw).
    constexpr qsizetype kShort = 64;
    if (name.size() <= kShort) {
        char16_t lowered[kShort];
        bool ascii = true;
        for (qsizetype i = 0; i < name.size() && ascii; ++i) {
            const char16_t c = name[i].unicode();
            ascii = c < 0x80;
            lowered[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        if (ascii) {
            // fromRawData wraps the stack buffer without copying it. That holds because the string
            // is used for this one search and not kept.
            const auto it
                = m_fieldByName.constFind(QString::fromRawData(reinterpret_cast<const QChar*>(lowered), name.size()));
            return it == m_fieldByName.constEnd() ? -1 : *it;
        }
    }
    // Names that are long or not ASCII take this path; it lowers them as buildFields does for its
    // keys.
    const auto it = m_fieldByName.constFind(name.toString().toLower());
    return it == m_fieldByName.constEnd() ? -1 : *it;
}

int ClientDataSet::requireField(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataSetError(tr("Поле %1 не найдено").arg(name.toString()));
    return i;
}

FilterFields ClientDataSet::filterFields() const
{
    // Names are turned into indexes once, at compile time, and an unknown one throws there; rows
    // are then read by index. The functions hold this, so the filter belongs to this data set.
    return {[this](const QString& name) { return requireField(name); },
        [this](int field) { return m_fields.at(field).def.type; },
        [](const RecordRef& row, int field) { return row.value(field); }};
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : m_fields)
        out.append(f.def.name);
    return out;
}

// The function runs at every read and nothing is stored, which is why setSort and toggleSort
// refuse such a field. An internal-calc field differs in that its value sits in the row.
void ClientDataSet::addCalculatedField(const FieldDef& def, CalcFunction fn)
{
    if (isActive())
        throw DataSetError(tr("Поля добавляются только в закрытый набор данных"));
    FieldInfo f;
    f.def = def;
    f.kind = FieldKind::Calculated;
    f.calc = std::move(fn);
    f.readOnly = true;
    m_clientFields.append(f);
}

// The value is computed at loading and again at post, then read from the cells, so the field can
// be sorted by. Without a function it is a plain client-side value that setValue may fill.
void ClientDataSet::addInternalCalcField(const FieldDef& def, CalcFunction fn)
{
    if (isActive())
        throw DataSetError(tr("Поля добавляются только в закрытый набор данных"));
    FieldInfo f;
    f.def = def;
    f.kind = FieldKind::InternalCalc;
    f.calc = std::move(fn);
    f.readOnly = true;
    m_clientFields.append(f);
}

void ClientDataSet::addLookupField(const FieldDef& def, const QString& keyFields, const ClientDataSet* lookupDataSet,
    const QString& lookupKeyFields, const QString& resultField)
{
    if (isActive())
        throw DataSetError(tr("Поля добавляются только в закрытый набор данных"));
    FieldInfo f;
    f.def = def;
    f.kind = FieldKind::Lookup;
    f.readOnly = true;
    // A borrowed pointer: the looked-up data set must outlive this one. The search is made at each
    // read, so changes over there show without a reload.
    f.lookup.dataSet = lookupDataSet;
    f.lookup.keyFields = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    f.lookup.lookupKeyFields = lookupKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    f.lookup.resultField = resultField;
    m_clientFields.append(f);
}

ClientDataSet::FieldSettings& ClientDataSet::settings(const QString& field)
{
    // Keyed by the lowered name and created on demand, so a field may be configured before the
    // data set is open.
    auto& p = m_settings[field.toLower()];
    if (!p)
        p = std::make_shared<FieldSettings>();
    return *p;
}

void ClientDataSet::applySettings(FieldInfo& f) const
{
    const auto it = m_settings.constFind(f.def.name.toLower());
    if (it == m_settings.constEnd())
        return;
    const FieldSettings& s = **it;
    if (s.label)
        f.displayLabel = *s.label;
    if (s.displayFormat)
        f.displayFormat = *s.displayFormat;
    if (s.editFormat)
        f.editFormat = *s.editFormat;
    if (s.visible)
        f.visible = *s.visible;
    if (s.readOnly)
        f.readOnly = *s.readOnly;
    if (s.getText)
        f.getText = s.getText;
}

// Each setter records the setting for later loads, applies it to the field if it exists now, and
// tells the controls to redraw. A name that matches no field is not an error.
#define QRT_FIELD_SETTER(NAME, MEMBER, TYPE)                                                                           \
    void ClientDataSet::NAME(const QString& field, TYPE v)                                                             \
    {                                                                                                                  \
        settings(field).MEMBER = v;                                                                                    \
        const int i = fieldIndex(field);                                                                               \
        if (i >= 0)                                                                                                    \
            applySettings(m_fields[i]);                                                                                \
        notifyReset();                                                                                                 \
    }

QRT_FIELD_SETTER(setDisplayLabel, label, const QString&)
QRT_FIELD_SETTER(setDisplayFormat, displayFormat, const QString&)
QRT_FIELD_SETTER(setEditFormat, editFormat, const QString&)
QRT_FIELD_SETTER(setFieldVisible, visible, bool)
QRT_FIELD_SETTER(setFieldReadOnly, readOnly, bool)
#undef QRT_FIELD_SETTER

void ClientDataSet::setTextHook(const QString& field, TextHook hook)
{
    settings(field).getText = std::move(hook);
    const int i = fieldIndex(field);
    if (i >= 0)
        applySettings(m_fields[i]);
    notifyReset();
}

// ---- values -----------------------------------------------------------------------

void ClientDataSet::requireActive() const
{
    if (!isActive())
        throw DataSetError(tr("Набор данных закрыт"));
}

void ClientDataSet::requireBrowseRow(const char* what) const
{
    // The closed state is reported first, so that it is not mistaken for an empty data set.
    requireActive();
    if (m_view.empty() || m_cur < 0)
        throw DataSetError(tr("Нельзя %1: в наборе данных нет записей").arg(tr(what)));
}

const QVariantList* ClientDataSet::bufferOf(const RowData* row) const
{
    // The one place that decides whether a row is read from the buffer. Both tests are needed:
    // m_editRow is set a moment before the state changes, and other rows are read from the cells.
    if (row == m_editRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return &m_buffer;
    return nullptr;
}

QVariantList ClientDataSet::valuesOf(const RowData* row) const
{
    const QVariantList* buffer = bufferOf(row);
    return buffer ? *buffer : m_cells.rowValues(row->cells);
}

QVariant ClientDataSet::storedValue(const RowData* row, const QVariantList* values, int slot) const
{
    // A slot outside the list or the store reads as Null instead of failing.
    if (values)
        return slot < values->size() ? values->at(slot) : nullValue();
    return row && slot < m_cells.width() ? m_cells.value(row->cells, slot) : nullValue();
}

QVariant ClientDataSet::computedValue(int field, const RowData* row, const QVariantList* values) const
{
    const FieldInfo& f = m_fields.at(field);
    if (f.kind == FieldKind::Lookup) {
        const LookupDef& l = f.lookup;
        if (!l.dataSet || !l.dataSet->isActive())
            return nullValue();
        QVariantList keys;
        const RecordRef rec(this, row, values);
        // The keys are read through the same record, edit buffer included, so a lookup follows a
        // key the user has just changed.
        for (const QString& k : l.keyFields)
            keys.append(rec.value(k));
        return l.dataSet->lookup(l.lookupKeyFields.join(QLatin1Char(';')), keys, l.resultField);
    }
    if (f.kind == FieldKind::InternalCalc && f.slot >= 0)
        return storedValue(row, values, f.slot);
    if (!f.calc)
        return nullValue();
    return f.calc(RecordRef(this, row, values));
}

void ClientDataSet::computeInternal(RowData* row, QVariantList* values)
{
    // Runs in field order, and each result is written before the next function runs, so a later
    // internal field may use an earlier one. With a buffer given, both reading and writing go
    // there; without one, to the cells.
    for (const FieldInfo& f : m_fields) {
        if (f.kind != FieldKind::InternalCalc || f.slot < 0 || !f.calc)
            continue;
        const QVariant v = f.calc(RecordRef(this, row, values));
        if (values)
            (*values)[f.slot] = v;
        else
            m_cells.setValue(row->cells, f.slot, v);
    }
}

QVariant ClientDataSet::value(int field) const
{
    requireActive();
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(tr("Нет поля с номером %1").arg(field));
    // An open but empty data set reads as Null; a closed one has already thrown above.
    if (m_cur < 0)
        return nullValue();
    return valueAt(m_cur, field);
}

// Gives the value before the changes not yet applied. Computed fields have no earlier value and
// read as now, a new row reads as Null, and a modified row gives its first original.
QVariant ClientDataSet::oldValue(QStringView name) const
{
    const int i = requireField(name);
    const FieldInfo& f = m_fields[i];
    if (m_cur < 0 || f.slot < 0 || f.kind == FieldKind::Calculated || f.kind == FieldKind::Lookup)
        return value(i);
    const RowData* row = m_view[size_t(m_cur)];
    if (m_state == DataSetState::Insert && row == m_editRow)
        return nullValue();
    if (row->status == UpdateStatus::Inserted)
        return nullValue();
    if (row->status == UpdateStatus::Modified && row->original)
        return row->original->value(f.slot);
    // An unmodified row may be in edit right now. Passing no buffer reads the cells, which keep
    // the old value until post.
    return storedValue(row, nullptr, f.slot);
}

QString ClientDataSet::displayText(int field) const
{
    requireActive();
    if (m_cur < 0)
        return {};
    return displayTextAt(m_cur, field);
}

QVariantList ClientDataSet::recordValues() const
{
    requireActive();
    if (m_cur < 0)
        return {};
    return valuesOf(m_view[size_t(m_cur)]);
}

RecordRef ClientDataSet::currentRecord() const
{
    requireActive();
    if (m_cur < 0)
        throw DataSetError(tr("В наборе данных нет записей"));
    return recordAt(m_cur);
}

void ClientDataSet::setValue(int field, const QVariant& value)
{
    setValueInternal(field, value, false);
}

void ClientDataSet::setValueInternal(int field, const QVariant& value, bool bypassReadOnly)
{
    requireActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(tr("Набор данных не в режиме изменения"));
    if (field < 0 || field >= m_fields.size())
        throw DataSetError(tr("Нет поля с номером %1").arg(field));
    const FieldInfo& f = m_fields[field];
    // An internal field without a calculation is a value the client keeps in the row.
    const bool kept = f.kind == FieldKind::Data || (f.kind == FieldKind::InternalCalc && !f.calc);
    if (!kept || f.slot < 0)
        throw DataSetError(tr("Поле %1 вычисляемое, его нельзя изменить").arg(f.def.name));
    if (f.readOnly && !bypassReadOnly)
        throw DataSetError(tr("Поле %1 только для чтения").arg(f.def.name));
    // The value is brought to the field's type first, and the length is then measured on the
    // converted text.
    const auto converted = coerceToField(f.def, value);
    if (!converted)
        throw DataSetError(tr("Недопустимое значение поля %1: %2").arg(f.def.name, debugText(value)));
    if (f.def.type == FieldType::String && f.def.size > 0 && valueKind(*converted) == ValueKind::Text
        && converted->toString().size() > f.def.size)
        throw DataSetError(tr("Значение поля %1 длиннее %2 символов").arg(f.def.name).arg(f.def.size));
    // Only the buffer changes. The cells keep the old value, which is what lets cancel and
    // oldValue work.
    m_buffer[f.slot] = *converted;
    ++m_version;
    // Called after the value is in place, so a handler reads the new one and may set dependent
    // fields before the controls redraw.
    if (m_events.onFieldChange)
        m_events.onFieldChange(*this, field);
    notifyRecord(m_cur);
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    // at() throws std::out_of_range for a row number outside the view.
    const RowData* r = m_view.at(size_t(row));
    return RecordRef(this, r, bufferOf(r)).value(field);
}

QString ClientDataSet::displayTextAt(int row, int field) const
{
    const FieldInfo& f = m_fields.at(field);
    const QVariant v = valueAt(row, field);
    // A text hook replaces the display mask altogether and gets the raw value with the whole
    // record.
    if (f.getText)
        return f.getText(recordAt(row), v);
    return formatValue(v, f.def.type, f.displayFormat);
}

RecordRef ClientDataSet::recordAt(int row) const
{
    const RowData* r = m_view.at(size_t(row));
    return RecordRef(this, r, bufferOf(r));
}

void ClientDataSet::forEachRow(const std::function<void(const RecordRef&)>& fn) const
{
    // The pointers are collected and sorted before the first call, so the function must not delete
    // rows. It sees filtered-out rows too, in natural order, but not a new row that is still
    // unposted.
    std::vector<const RowData*> rows;
    rows.reserve(m_store.size());
    for (const auto& r : m_store)
        rows.push_back(r.get());
    std::sort(rows.begin(), rows.end(), [](const RowData* a, const RowData* b) { return a->order < b->order; });
    for (const RowData* r : rows)
        fn(RecordRef(this, r, bufferOf(r)));
}

UpdateStatus ClientDataSet::updateStatusAt(int row) const
{
    const RowData* r = m_view.at(size_t(row));
    // A new row gets its status in post, so until then its own status would still say Unmodified.
    if (r == m_editRow && m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    return r->status;
}

Bookmark ClientDataSet::bookmarkAt(int row) const
{
    return m_view.at(size_t(row))->id;
}

UpdateStatus ClientDataSet::updateStatus() const
{
    if (!isActive() || m_cur < 0)
        return UpdateStatus::Unmodified;
    return updateStatusAt(m_cur);
}

// ---- cursor --------------------------------------------------------------------

void ClientDataSet::setCursor(int row, bool notify)
{
    // -1 stands for no row; otherwise the number is forced into the view, so callers may pass an
    // index that a deletion has just made too large.
    m_cur = m_view.empty() ? -1 : std::clamp(row, 0, int(m_view.size()) - 1);
    if (notify)
        notifyCursor();
}

void ClientDataSet::moveTo(int row)
{
    requireActive();
    // Posting may drop the row from the view or place it elsewhere, so the target number is
    // checked against the view after it.
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    row = std::clamp(row, 0, int(m_view.size()) - 1);
    // Cleared before the early return, so asking for the current row also leaves the begin and end
    // marks.
    m_bof = m_eof = false;
    if (row == m_cur)
        return;
    fire(m_events.beforeScroll);
    setCursor(row);
    fire(m_events.afterScroll);
}

void ClientDataSet::setRecNo(int recNo)
{
    moveTo(recNo - 1);
}

void ClientDataSet::first()
{
    moveTo(0);
    // Set after moveTo, which clears both marks. In an empty data set both end up true.
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row the cursor stays and just the end mark is set, so a loop that runs until the
    // end mark handles that row once.
    if (m_cur + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    moveTo(m_cur + 1);
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_cur - 1);
}

void ClientDataSet::moveBy(int distance)
{
    // Overshooting counts as reaching the end: from row index 3 of 5, a step of 4 goes to the last
    // row and sets the end mark, which moveTo alone would not do.
    if (distance > 0 && m_cur + distance >= int(m_view.size())) {
        last();
        return;
    }
    if (distance < 0 && m_cur + distance < 0) {
        first();
        return;
    }
    moveTo(m_cur + distance);
}

Bookmark ClientDataSet::bookmark() const
{
    return isActive() && m_cur >= 0 ? m_view[size_t(m_cur)]->id : 0;
}

int ClientDataSet::rowOfBookmark(Bookmark bookmark) const
{
    if (bookmark == 0)
        return -1;
    // A linear search of the view, so a row hidden by the filter is not found even though it still
    // exists.
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == bookmark)
            return int(i);
    return -1;
}

bool ClientDataSet::bookmarkValid(Bookmark bookmark) const
{
    return rowOfBookmark(bookmark) >= 0;
}

bool ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    requireActive();
    checkBrowseMode();
    // Searched after checkBrowseMode, because posting can change row numbers.
    const int r = rowOfBookmark(bookmark);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

namespace {

bool locateMatch(const QVariant& v, const QVariant& x, unsigned options)
{
    // A Null key matches just Null values and ignores the options; without this, a partial search
    // for an empty key would match every text.
    if (isNullish(x))
        return isNullish(v);
    if (isNullish(v))
        return false;
    const Qt::CaseSensitivity cs = (options & LocateCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (valueKind(v) == ValueKind::Text || valueKind(x) == ValueKind::Text) {
        const QString s = valueKind(v) == ValueKind::Decimal ? v.value<Decimal>().toString() : v.toString();
        const QString t = valueKind(x) == ValueKind::Decimal ? x.value<Decimal>().toString() : x.toString();
        // A partial key works on the written form, so with text on either side "12" also finds the
        // number 123.
        if (options & LocatePartialKey)
            return s.startsWith(t, cs);
        if (s.compare(t, cs) == 0)
            return true;
        // A number typed as text still finds the number.
        if (valueKind(v) != ValueKind::Text || valueKind(x) != ValueKind::Text) {
            const auto a = numericValue(v) ? numericValue(v) : parseTypedNumber(s);
            const auto b = numericValue(x) ? numericValue(x) : parseTypedNumber(t);
            return a && b && *a == *b;
        }
        return false;
    }
    return compareValues(v, x, false) == 0;
}

} // namespace

int ClientDataSet::findRow(const QStringList& fields, const QVariantList& values, unsigned options) const
{
    requireActive();
    if (fields.size() != values.size())
        throw DataSetError(tr("Число значений поиска не совпадает с числом полей"));
    // Names are resolved once before the scan, so an unknown field throws even when there are no
    // rows. The first match in view order wins, and the cursor does not move.
    QList<int> idx;
    for (const QString& f : fields)
        idx.append(requireField(f.trimmed()));
    for (size_t r = 0; r < m_view.size(); ++r) {
        const RecordRef rec(this, m_view[r], bufferOf(m_view[r]));
        bool all = true;
        for (int k = 0; k < idx.size() && all; ++k)
            all = locateMatch(rec.value(idx[k]), values[k], options);
        if (all)
            return int(r);
    }
    return -1;
}

bool ClientDataSet::locate(const QStringList& fields, const QVariantList& values, unsigned options)
{
    requireActive();
    checkBrowseMode();
    const int r = findRow(fields, values, options);
    if (r < 0)
        return false;
    moveTo(r);
    return true;
}

bool ClientDataSet::locate(const QString& fields, const QVariant& value, unsigned options)
{
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // With several names the value has to be a list of the same length; a single value turns into
    // an empty list there, and findRow then throws.
    if (names.size() > 1)
        return locate(names, value.toList(), options);
    return locate(names, QVariantList{value}, options);
}

namespace {

// Makes one text per key value, prefixed by its sort, so the number 1 and the text "1" stay apart.
// Integers and decimals share the "n|" form, so 5 finds 5.00. A date gets the same text as a
// date-time at its UTC midnight.
QString lookupKeyText(const QVariant& v)
{
    if (isNullish(v))
        return QStringLiteral("0|");
    // 17 significant digits tell any two different doubles apart.
    if (const auto n = numericValue(v); n && valueKind(v) != ValueKind::Bool)
        return QStringLiteral("n|") + QString::number(*n, 'g', 17);
    switch (valueKind(v)) {
    case ValueKind::Date:
        return QStringLiteral("t|") + QString::number(v.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch());
    case ValueKind::DateTime:
        return QStringLiteral("t|") + QString::number(v.toDateTime().toMSecsSinceEpoch());
    case ValueKind::Bool:
        return v.toBool() ? QStringLiteral("b|1") : QStringLiteral("b|0");
    default:
        return QStringLiteral("s|") + v.toString();
    }
}

} // namespace

// Finds rows through a hash built at the first call for a set of key fields and reused while the
// data stays the same, so that a lookup column does not scan this table once per row. A closed
// data set or an absent key gives Null.
QVariant ClientDataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields) const
{
    if (!isActive())
        return nullValue();
    const QStringList keys = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (keys.size() != values.size())
        throw DataSetError(tr("Число значений поиска не совпадает с числом полей"));
    QList<int> idx;
    for (const QString& k : keys)
        idx.append(requireField(k.trimmed()));
    QStringList results = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<int> ridx;
    for (const QString& r : results)
        ridx.append(requireField(r.trimmed()));

    // The index holds raw row pointers, so it has to be thrown away at any version step, before
    // rows it names could be used after their deletion.
    if (m_lookupVersion != m_version) {
        m_lookupIndex.clear();
        m_lookupVersion = m_version;
    }
    const QString indexKey = keyFields.toLower();
    auto it = m_lookupIndex.find(indexKey);
    if (it == m_lookupIndex.end()) {
        QHash<QString, const RowData*> index;
        index.reserve(qsizetype(m_view.size()));
        for (const RowData* r : m_view) {
            // Reads the saved cells without the edit buffer, here and for the result below.
            const RecordRef rec(this, r, nullptr);
            QString key;
            // The separator after each part keeps composite keys apart: "a" with "bc" does not run
            // together into the same text as "ab" with "c".
            for (int i : idx)
                key += lookupKeyText(rec.value(i)) + QChar(0x1F);
            // The first row in view order stands for a repeated key, as in a search from the top.
            if (!index.contains(key))
                index.insert(key, r);
        }
        it = m_lookupIndex.insert(indexKey, index);
    }
    QString key;
    for (const QVariant& v : values)
        key += lookupKeyText(v) + QChar(0x1F);
    const RowData* found = it->value(key, nullptr);
    if (!found)
        return nullValue();
    const RecordRef rec(this, found, nullptr);
    // One result field gives its plain value, several give a list in the order asked for.
    if (ridx.size() == 1)
        return rec.value(ridx.first());
    QVariantList out;
    for (int r : ridx)
        out.append(rec.value(r));
    return out;
}

// ---- editing -------------------------------------------------------------------

void ClientDataSet::setState(DataSetState s)
{
    if (s == m_state)
        return;
    m_state = s;
    emit stateChanged();
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With no row to edit, a new one is started, so the caller ends up in the Insert state rather
    // than in Edit.
    if (m_view.empty()) {
        append();
        return;
    }
    fire(m_events.beforeEdit);
    // The row and the buffer are set before the state, because bufferOf starts to use the buffer
    // once the state says Edit, and setState signals immediately.
    m_editRow = m_view[size_t(m_cur)];
    m_buffer = m_cells.rowValues(m_editRow->cells);
    setState(DataSetState::Edit);
    fire(m_events.afterEdit);
}

void ClientDataSet::append()
{
    startNewRecord(true);
}

void ClientDataSet::insert()
{
    startNewRecord(false);
}

void ClientDataSet::startNewRecord(bool appendAtEnd)
{
    requireActive();
    checkBrowseMode();
    fire(m_events.beforeInsert);
    auto row = std::make_unique<RowData>();
    // The cells are taken now and stay Null until post. If the record is cancelled, they remain in
    // the store unused.
    row->cells = m_cells.addRow();
    row->id = m_nextId++;
    int pos = 0;
    if (appendAtEnd || m_view.empty()) {
        m_lastOrder += kOrderStep;
        row->order = m_lastOrder;
        pos = appendAtEnd ? int(m_view.size()) : 0;
        if (!appendAtEnd && !m_view.empty())
            row->order = orderBefore(m_view.front());
    } else {
        // Numbered just before the current row, so the new one keeps that place in natural order
        // after later sorts are removed.
        row->order = orderBefore(m_view[size_t(m_cur)]);
        pos = m_cur;
    }
    m_view.insert(m_view.begin() + pos, row.get());
    m_editRow = row.get();
    m_buffer = QVariantList(m_storedCount, nullValue());
    // m_pendingRow owns the row until post moves it into m_store; meanwhile m_view and m_editRow
    // point to it.
    m_pendingRow = std::move(row);
    setState(DataSetState::Insert);
    m_cur = pos;
    m_bof = m_eof = false;
    ++m_version;
    notifyReset();
    notifyCursor();
    // Runs in the Insert state with the buffer ready, so a handler can fill in defaults with
    // setValue.
    fire(m_events.onNewRecord);
    fire(m_events.afterInsert);
}

// Finds the closest smaller number in the store and takes the middle: between 1048576 and 2097152
// that is 1572864. When no whole number lies between, the rows are renumbered and the second pass
// uses the new numbers. Before the first row a full step is left.
qint64 ClientDataSet::orderBefore(const RowData* row)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        qint64 prev = std::numeric_limits<qint64>::min();
        bool havePrev = false;
        for (const auto& r : m_store)
            if (r->order < row->order && (!havePrev || r->order > prev)) {
                prev = r->order;
                havePrev = true;
            }
        if (!havePrev)
            return row->order - kOrderStep;
        const qint64 mid = prev + (row->order - prev) / 2;
        if (mid != prev && mid != row->order)
            return mid;
        renumberOrder();
    }
    return row->order - 1;
}

void ClientDataSet::renumberOrder()
{
    std::vector<RowData*> rows;
    for (auto& r : m_store)
        rows.push_back(r.get());
    // Deleted rows are numbered too, so cancelUpdates can bring them back to their old places.
    for (auto& r : m_deleted)
        rows.push_back(r.get());
    std::sort(rows.begin(), rows.end(), [](const RowData* a, const RowData* b) { return a->order < b->order; });
    qint64 o = 0;
    for (RowData* r : rows)
        r->order = (o += kOrderStep);
    m_lastOrder = o;
}

void ClientDataSet::post()
{
    requireActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Fired before the required fields are checked, so a handler may still fill them in.
    fire(m_events.beforePost);
    for (int i = 0; i < m_dataFieldCount; ++i) {
        const FieldInfo& f = m_fields[i];
        // Throwing here leaves the record in edit with its buffer, so the user can correct it.
        // Auto-increment and read-only fields are exempt, as the user cannot supply them.
        if (f.def.has(FieldRequired) && f.def.type != FieldType::AutoInc && !f.readOnly && isNullish(m_buffer[f.slot]))
            throw DataSetError(tr("Поле %1 должно иметь значение").arg(f.label()));
    }
    RowData* row = m_editRow;
    // After the handler's last changes and before the row is written, so the stored internal
    // values fit the final data.
    computeInternal(row, &m_buffer);
    if (m_state == DataSetState::Edit) {
        bool differs = false;
        for (int i = 0; i < m_dataFieldCount && !differs; ++i)
            differs = !sameValue(m_cells.value(row->cells, i), m_buffer[i]);
        // Originals are kept at the first change alone, so they stay the values last loaded or
        // applied over several edits. An Inserted row keeps its status, and an edit that changes
        // no data field is not logged.
        if (m_logChanges && differs && row->status == UpdateStatus::Unmodified) {
            row->original = std::make_unique<QVariantList>(m_cells.rowValues(row->cells));
            row->status = UpdateStatus::Modified;
            row->seq = m_nextSeq++;
        }
        m_cells.setRow(row->cells, m_buffer);
    } else {
        m_cells.setRow(row->cells, m_buffer);
        row->status = m_logChanges ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
        row->seq = m_logChanges ? m_nextSeq++ : 0;
        row->storeIndex = m_store.size();
        // From here on the store owns the row; its index was noted just above, while the size
        // still pointed at the free place.
        m_store.push_back(std::move(m_pendingRow));
    }
    m_editRow = nullptr;
    m_buffer.clear();
    setState(DataSetState::Browse);
    ++m_version;
    // The new values may no longer pass the filter; the row then leaves the view but stays in the
    // store with its logged change.
    if (!rowPasses(row)) {
        m_view.erase(m_view.begin() + m_cur);
        setCursor(m_cur, false);
        notifyReset();
        notifyCursor();
    } else if (!m_sort.isEmpty()) {
        // Needed just under a sort. In natural order an edit cannot move the row, and one record
        // notice is enough.
        placeInView(row);
        notifyReset();
        notifyCursor();
    } else {
        notifyRecord(m_cur);
    }
    fire(m_events.afterPost);
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(m_events.beforeCancel);
    if (m_state == DataSetState::Insert) {
        // The row is taken out of the view before m_pendingRow frees it. The cells it took stay
        // unused.
        const auto it = std::find(m_view.begin(), m_view.end(), m_editRow);
        if (it != m_view.end())
            m_view.erase(it);
        m_pendingRow.reset();
        m_editRow = nullptr;
        m_buffer.clear();
        setState(DataSetState::Browse);
        setCursor(m_cur, false);
        m_bof = m_eof = m_view.empty();
        ++m_version;
        notifyReset();
        notifyCursor();
    } else {
        // The cells were never written during the edit, so dropping the buffer restores the old
        // values.
        m_editRow = nullptr;
        m_buffer.clear();
        setState(DataSetState::Browse);
        ++m_version;
        notifyRecord(m_cur);
    }
    fire(m_events.afterCancel);
}

void ClientDataSet::checkBrowseMode()
{
    // Failures of post pass through, so a move, sort or filter stops there with the edit still
    // open.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

// Fills the hole with the last row, so m_store does not keep natural order; code that needs it
// sorts by order.
void ClientDataSet::removeFromStore(RowData* row)
{
    const size_t i = row->storeIndex;
    if (i >= m_store.size() || m_store[i].get() != row)
        return;
    if (i + 1 != m_store.size()) {
        std::swap(m_store[i], m_store.back());
        m_store[i]->storeIndex = i;
    }
    // Gives up ownership without freeing. The caller must already hold the row in its own
    // unique_ptr, or it would leak.
    m_store.back().release();
    m_store.pop_back();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    // A new, unposted row was never in the store, so deleting it is the same as cancelling it, and
    // the delete events do not fire.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    requireBrowseRow("удалить запись");
    fire(m_events.beforeDelete);
    RowData* row = m_view[size_t(m_cur)];
    m_view.erase(m_view.begin() + m_cur);
    // Takes ownership before removeFromStore releases the row. At the end of the function the row
    // is freed, unless the log below keeps it.
    std::unique_ptr<RowData> owned(row);
    removeFromStore(row);
    // An inserted row is unknown to the provider, so deleting it leaves no trace in the log.
    if (m_logChanges && row->status != UpdateStatus::Inserted) {
        // The first originals go back into the cells, so the deletion is sent with the values the
        // provider knows, not with edits it never got. The row keeps its place in the log from its
        // first change.
        if (row->status == UpdateStatus::Modified && row->original) {
            m_cells.setRow(row->cells, *row->original);
            row->original.reset();
        } else {
            row->seq = m_nextSeq++;
        }
        row->status = UpdateStatus::Deleted;
        m_deleted.push_back(std::move(owned));
    }
    setCursor(m_cur, false);
    m_bof = m_eof = m_view.empty();
    ++m_version;
    notifyReset();
    notifyCursor();
    fire(m_events.afterDelete);
}

void ClientDataSet::appendRecord(const QVariantList& values)
{
    append();
    try {
        for (int i = 0; i < values.size() && i < m_fields.size(); ++i) {
            const FieldInfo& f = m_fields[i];
            // Computed fields are skipped, but the values still count by field index, so the list
            // needs a place for them.
            if (f.kind != FieldKind::Data || f.slot < 0)
                continue;
            setValueInternal(i, values[i], true);
        }
        post();
    } catch (...) {
        // Takes the half-filled row out again, so a failed append leaves no open edit behind.
        cancel();
        throw;
    }
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    // The open edit is cancelled rather than posted, as the rows are about to go anyway. The
    // change log is emptied too, so nothing is left to apply.
    cancel();
    m_view.clear();
    m_store.clear();
    m_deleted.clear();
    m_cells = CellStore(m_storedCount);
    m_updateErrors.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    ++m_version;
    notifyReset();
    notifyCursor();
}

// ---- change log --------------------------------------------------------------------

int ClientDataSet::changeCount() const
{
    // An edit that is still open is not counted until post marks its row.
    int n = int(m_deleted.size());
    for (const auto& r : m_store)
        n += r->status != UpdateStatus::Unmodified ? 1 : 0;
    return n;
}

std::vector<RowData*> ClientDataSet::collectChanges() const
{
    std::vector<RowData*> rows;
    for (const auto& r : m_store)
        if (r->status != UpdateStatus::Unmodified)
            rows.push_back(r.get());
    for (const auto& r : m_deleted)
        rows.push_back(r.get());
    // Changes are sent in the order in which the rows were first changed. Positions in this list
    // are also the row numbers that ApplyError refers to.
    std::stable_sort(rows.begin(), rows.end(), [](const RowData* a, const RowData* b) { return a->seq < b->seq; });
    return rows;
}

ChangeRow ClientDataSet::changeRowOf(const RowData* row) const
{
    ChangeRow c;
    const int n = m_dataFieldCount;
    const QVariantList values = m_cells.rowValues(row->cells);
    switch (row->status) {
    case UpdateStatus::Modified:
        c.kind = ChangeKind::Modify;
        c.original = row->original->mid(0, n);
        for (int i = 0; i < n; ++i) {
            // No value stands for a field that did not change: a row loaded as (1, "a") and saved
            // as (1, "b") sends nothing and "b", with both originals beside them.
            if (sameValue(values[i], c.original[i]))
                c.current.append(std::nullopt);
            else
                c.current.append(values[i]);
        }
        break;
    case UpdateStatus::Inserted:
        c.kind = ChangeKind::Insert;
        for (int i = 0; i < n; ++i) {
            // Null fields of a new row are sent as not given rather than as explicit Nulls.
            if (qrt::isNull(values[i]))
                c.current.append(std::nullopt);
            else
                c.current.append(values[i]);
        }
        break;
    case UpdateStatus::Deleted:
        c.kind = ChangeKind::Delete;
        // For a deleted row the cells hold the original values, since deleteRecord put them back.
        c.original = values.mid(0, n);
        break;
    case UpdateStatus::Unmodified:
        break;
    }
    return c;
}

ChangePacket ClientDataSet::changePacket() const
{
    ChangePacket p;
    for (int i = 0; i < m_dataFieldCount; ++i)
        p.fields.append(m_fields[i].def);
    for (const RowData* r : collectChanges())
        p.rows.append(changeRowOf(r));
    return p;
}

ApplyResult ClientDataSet::applyUpdates(int maxErrors)
{
    requireActive();
    checkBrowseMode();
    if (!m_source || m_provider.isEmpty())
        throw DataSetError(tr("Не задан провайдер данных"));
    m_updateErrors.clear();
    // The pointers lead into m_store and m_deleted, so neither may change between here and the
    // marking of the rows below.
    const std::vector<RowData*> rows = collectChanges();
    if (rows.empty())
        return {};
    ChangePacket packet;
    for (int i = 0; i < m_dataFieldCount; ++i)
        packet.fields.append(m_fields[i].def);
    for (const RowData* r : rows)
        packet.rows.append(changeRowOf(r));

    ApplyResult result = m_source->applyUpdates(m_provider, packet, maxErrors, params());
    // The count is raised to the number of errors listed, so the comparison with maxErrors cannot
    // miss any.
    if (result.errorCount < result.errors.size())
        result.errorCount = int(result.errors.size());

    std::vector<bool> failed(rows.size(), false);
    for (const ApplyError& e : result.errors) {
        if (e.row < 0 || size_t(e.row) >= rows.size())
            continue;
        failed[size_t(e.row)] = true;
        const RowData* r = rows[size_t(e.row)];
        UpdateError u;
        // A deleted row is not in the view, so its error carries no bookmark to go to.
        u.bookmark = r->status == UpdateStatus::Deleted ? 0 : r->id;
        u.status = r->status;
        u.values = m_cells.rowValues(r->cells).mid(0, m_dataFieldCount);
        u.message = e.message;
        m_updateErrors.append(u);
    }
    // A negative maxErrors accepts any number of errors. With 0, one error leaves the whole log
    // pending; with -1 the other rows leave the log and the failed one stays for another attempt.
    const bool gaveUp = maxErrors >= 0 && result.errorCount > maxErrors;
    if (!gaveUp) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (failed[i])
                continue;
            RowData* r = rows[i];
            if (r->status == UpdateStatus::Deleted) {
                const auto it = std::find_if(m_deleted.begin(), m_deleted.end(),
                    [r](const std::unique_ptr<RowData>& d) { return d.get() == r; });
                if (it != m_deleted.end())
                    m_deleted.erase(it);
            } else {
                r->status = UpdateStatus::Unmodified;
                r->original.reset();
                r->seq = 0;
            }
        }
    }
    ++m_version;
    notifyReset();
    return result;
}

void ClientDataSet::mergeChangeLog()
{
    requireActive();
    checkBrowseMode();
    // Declares the present rows to be the unchanged state, without asking the provider; earlier
    // originals and deleted rows cannot be brought back after this.
    for (auto& r : m_store) {
        r->status = UpdateStatus::Unmodified;
        r->original.reset();
        r->seq = 0;
    }
    m_deleted.clear();
    m_updateErrors.clear();
    ++m_version;
    notifyReset();
}

void ClientDataSet::cancelUpdates()
{
    requireActive();
    cancel();
    const RowData* keep = m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr;
    std::vector<RowData*> inserted;
    for (auto& r : m_store) {
        if (r->status == UpdateStatus::Inserted) {
            // Collected first and removed afterwards, because removeFromStore swaps rows and would
            // upset this loop.
            inserted.push_back(r.get());
        } else if (r->status == UpdateStatus::Modified) {
            m_cells.setRow(r->cells, *r->original);
            r->original.reset();
            r->status = UpdateStatus::Unmodified;
            r->seq = 0;
        }
    }
    for (RowData* r : inserted) {
        // The pointer must be dropped before its row is freed, as rebuildView looks for it in the
        // new view.
        if (r == keep)
            keep = nullptr;
        std::unique_ptr<RowData> owned(r);
        removeFromStore(r);
    }
    for (auto& d : m_deleted) {
        d->status = UpdateStatus::Unmodified;
        d->seq = 0;
        d->storeIndex = m_store.size();
        // The returned rows go to the end of the store; their unchanged order numbers put them
        // back in place when the view is rebuilt.
        m_store.push_back(std::move(d));
    }
    m_deleted.clear();
    m_updateErrors.clear();
    ++m_version;
    rebuildView(keep);
}

void ClientDataSet::revertRecord()
{
    requireActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_cur < 0)
        return;
    RowData* row = m_view[size_t(m_cur)];
    const RowData* keep = row;
    if (row->status == UpdateStatus::Inserted) {
        keep = nullptr;
        std::unique_ptr<RowData> owned(row);
        // The view still holds a pointer to the freed row at this point; nothing reads it before
        // rebuildView replaces the list.
        removeFromStore(row);
    } else if (row->status == UpdateStatus::Modified) {
        m_cells.setRow(row->cells, *row->original);
        row->original.reset();
        row->status = UpdateStatus::Unmodified;
        row->seq = 0;
    } else {
        // An unmodified row had at most an open edit, which cancel has already dropped.
        return;
    }
    ++m_version;
    rebuildView(keep);
}

// ---- sorting and filtering ----------------------------------------------------------

namespace {

// Case folding for sorting: ё and Ё sort with е.
inline char16_t sortFold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // The capitals from А to Я lie 32 below their small letters. Ё and ё lie outside that run and
    // are both mapped to е.
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 32);
    if (c == 0x401 || c == 0x451)
        return 0x435;
    return QChar(c).toCaseFolded().unicode();
}

// Orders two texts as sorting does: unit by unit, folded when without
// letter case; a text sorts before the longer texts it begins.
int compareSortText(QStringView a, QStringView b, bool caseInsensitive)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t p = caseInsensitive ? sortFold(x[i]) : x[i];
        const char16_t q = caseInsensitive ? sortFold(y[i]) : y[i];
        if (p != q)
            return p < q ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

int ClientDataSet::compareForSort(const QVariant& a, const QVariant& b, FieldType type, bool caseInsensitive) const
{
    // The fast path reads the strings in place without copying the variants' contents, which is
    // why both kinds are checked first.
    if (type == FieldType::String && valueKind(a) == ValueKind::Text && valueKind(b) == ValueKind::Text)
        return compareSortText(
            *static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()), caseInsensitive);
    return compareValues(a, b, caseInsensitive);
}

bool ClientDataSet::lessInOrder(const RowData* a, const RowData* b) const
{
    const RecordRef ra(this, a, bufferOf(a));
    const RecordRef rb(this, b, bufferOf(b));
    for (const SortField& s : m_sort) {
        const int i = fieldIndex(s.field);
        int c = compareForSort(ra.value(i), rb.value(i), m_fields[i].def.type, s.caseInsensitive);
        if (s.descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    // Equal keys fall back to natural order, the same tie rule as in packedOrder, so a row placed
    // alone lands where a full sort would put it.
    return a->order < b->order;
}

namespace {

constexpr qint64 kJulianDay1970 = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;

Int128 powerOf10(int n)
{
    Int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Sort keys of one field, extracted once so the comparisons stay cheap.
struct KeyColumn {
    enum Kind { Int, Real, Text, Time, Generic } kind = Generic;
    bool desc = false;
    bool ci = true;
    bool bcd = false; // decimal keys as units of the largest scale present
    int scale = 0;
    std::vector<char> nulls;
    std::vector<Int128> ints;
    std::vector<double> reals;
    // When owned grows, the string objects move but their characters do not, so views taken
    // earlier stay good.
    std::vector<QStringView> texts; // in the cell store, or in owned
    std::vector<QString> owned; // texts read as values
    std::vector<qint64> times;
    std::vector<QVariant> generic;

    static Kind kindOf(FieldType t)
    {
        switch (t) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
        case FieldType::LargeInt:
        case FieldType::Boolean:
        case FieldType::Bcd:
            return Int;
        case FieldType::Float:
            return Real;
        case FieldType::String:
            return Text;
        case FieldType::Date:
        case FieldType::DateTime:
            return Time;
        default:
            return Generic;
        }
    }

    // Generic keys get their room later, in sortView, once it is known that they are needed.
    void prepare(size_t n)
    {
        nulls.resize(n);
        switch (kind) {
        case Int:
            ints.resize(n);
            break;
        case Real:
            reals.resize(n);
            break;
        case Text:
            texts.resize(n);
            break;
        case Time:
            times.resize(n);
            break;
        case Generic:
            break;
        }
    }

    char16_t fold(char16_t c) const { return ci ? sortFold(c) : c; }

    // Brings a whole number to the column's scale: 3 in a decimal column of scale 2 becomes 300.
    Int128 integer(qint64 v) const { return bcd ? Int128(v) * powerOf10(scale) : Int128(v); }

    // The length of the beginning every text key shares.
    qsizetype commonPrefix() const
    {
        // Without skipping the shared beginning, the eight packed characters might all be alike.
        // For INV-0001 and INV-0002 the common part is 7 long, and the packed rest tells them
        // apart. Null keys do not count.
        std::optional<QStringView> base;
        qsizetype common = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (nulls[i])
                continue;
            const QStringView t = texts[i];
            if (!base) {
                base = t;
                common = t.size();
                continue;
            }
            common = std::min(common, t.size());
            qsizetype k = 0;
            while (k < common && fold(t[k].unicode()) == fold((*base)[k].unicode()))
                ++k;
            common = k;
        }
        return common;
    }

    // Eight folded characters of a text key from position from, four in
    // each number, the first highest; those past the end count as 0.
    std::pair<quint64, quint64> packedAfter(size_t i, qsizetype from) const
    {
        const QStringView t = texts[i];
        quint64 v[2] = {0, 0};
        // Padding with 0 sorts a text before the longer ones it begins, as compareSortText does.
        for (qsizetype k = 0; k < 8; ++k)
            v[k / 4] = (v[k / 4] << 16) | (from + k < t.size() ? fold(t[from + k].unicode()) : 0u);
        return {v[0], v[1]};
    }

    // Whether the packed characters from position from are the whole rest of
    // the text (no more than eight, none of them a zero that padding could
    // stand for): then equal packs mean equal texts.
    bool packedWhole(size_t i, qsizetype from) const
    {
        const QStringView t = texts[i];
        // "abc" from position 0 fits whole, while a nine-character rest does not: two of those may
        // pack alike and still differ.
        if (t.size() - from > 8)
            return false;
        for (qsizetype k = from; k < t.size(); ++k)
            if (t[k].unicode() == 0)
                return false;
        return true;
    }

    // The key from a stored cell; false when the cell is to be read as a variant.
    bool putCell(size_t i, const CellStore& cells, quint32 row, int slot)
    {
        const CellStore::Kind k = cells.kind(row, slot);
        const quint64 p = cells.payload(row, slot);
        nulls[i] = k == CellStore::Empty || k == CellStore::Null || k == CellStore::Missing;
        if (nulls[i])
            return true;
        switch (kind) {
        case Int:
            if (k == CellStore::False || k == CellStore::True) {
                ints[i] = integer(k == CellStore::True);
                return true;
            }
            if (k == CellStore::Int16 || k == CellStore::Int32 || k == CellStore::Int64) {
                ints[i] = integer(qint64(p));
                return true;
            }
            // Units are raised to the column's scale: 12.5, stored as 125 with scale 1, becomes
            // 125000 at scale 4. A larger scale than the column's is left to putVariant.
            if (k >= CellStore::Decimal0 && k - CellStore::Decimal0 <= scale) {
                ints[i] = Int128(qint64(p)) * powerOf10(scale - (k - CellStore::Decimal0));
                return true;
            }
            return false;
        case Real:
            if (k != CellStore::Double)
                return false;
            reals[i] = std::bit_cast<double>(p);
            return true;
        case Text:
            if (k != CellStore::Text)
                return false;
            texts[i] = cells.text(row, slot);
            return true;
        case Time:
            if (k == CellStore::DateTime)
                times[i] = qint64(p);
            else if (k == CellStore::Date)
                times[i] = (qint64(p) - kJulianDay1970) * kMsecsPerDay;
            else
                return false;
            return true;
        case Generic:
            break;
        }
        return false;
    }

    // The key from a value; false when the value does not suit the kind.
    bool putVariant(size_t i, const QVariant& v)
    {
        nulls[i] = isNullish(v);
        if (nulls[i])
            return true;
        const ValueKind vk = valueKind(v);
        switch (kind) {
        case Int:
            if (vk == ValueKind::Decimal)
                ints[i] = v.value<Decimal>().rescaled(scale).units();
            else if (vk == ValueKind::Int16 || vk == ValueKind::Int32 || vk == ValueKind::Int64
                || vk == ValueKind::Bool)
                ints[i] = integer(v.toLongLong());
            else
                return false;
            return true;
        case Real:
            if (const auto d = numericValue(v)) {
                reals[i] = *d;
                return true;
            }
            return false;
        case Text:
            if (vk != ValueKind::Text)
                return false;
            owned.push_back(*static_cast<const QString*>(v.constData()));
            texts[i] = owned.back();
            return true;
        case Time:
            if (vk == ValueKind::DateTime)
                times[i] = v.toDateTime().toMSecsSinceEpoch();
            else if (vk == ValueKind::Date)
                times[i] = v.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch();
            else
                return false;
            return true;
        case Generic:
            break;
        }
        return false;
    }

    int compare(int a, int b) const
    {
        const bool na = nulls[size_t(a)], nb = nulls[size_t(b)];
        // Two Nulls are equal, and a Null lies below any value; sortView turns this round for a
        // descending key.
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        switch (kind) {
        case Int: {
            const Int128 x = ints[size_t(a)], y = ints[size_t(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Real: {
            const double x = reals[size_t(a)], y = reals[size_t(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Text:
            return compareSortText(texts[size_t(a)], texts[size_t(b)], ci);
        case Time: {
            const qint64 x = times[size_t(a)], y = times[size_t(b)];
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Generic:
            return compareValues(generic[size_t(a)], generic[size_t(b)], ci);
        }
        return 0;
    }
};

// A row's leading sort keys packed into ordered words: a text as eight folded
// characters after the beginning every key shares (two words), a number, date
// or time as one; Null is 0, below every value; descending keys inverted.
struct PackedRow {
    quint64 w[3] = {0, 0, 0};
    quint32 idx = 0;
    quint32 loose = 0; // bit per packed text key the words do not settle
};

// Where a sort key lies in the packed words.
struct PackedKey {
    size_t col;
    int word;
    int words;
    quint32 bit;
};

// An order-keeping unsigned word for a signed number; nullopt for the least,
// which Null takes.
std::optional<quint64> orderedWord(Int128 v)
{
    // Flipping the top bit makes unsigned order match signed order: -1 becomes 7FFF..., 0 becomes
    // 8000... in hexadecimal. The least 64-bit number would become 0, the word of Null, so it is
    // refused like anything beyond 64 bits.
    if (v <= Int128(std::numeric_limits<qint64>::min()) || v > Int128(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return quint64(qint64(v)) ^ (quint64(1) << 63);
}

// An order-keeping unsigned word for a number that is not NaN (-0 as 0).
std::optional<quint64> orderedWord(double d)
{
    if (std::isnan(d))
        return std::nullopt;
    // For negative numbers all bits are inverted, so a larger magnitude gives a smaller word;
    // positive ones get the top bit and lie above them. Both zeros are made one, as they compare
    // equal.
    const quint64 bits = std::bit_cast<quint64>(d == 0 ? 0.0 : d);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// Packs the key into its words of every row; false when some value has no
// word (then this and the later keys are compared unpacked).
bool packKey(const KeyColumn& c, const PackedKey& key, qsizetype common, std::vector<PackedRow>& items)
{
    const bool anyNull = std::find(c.nulls.begin(), c.nulls.end(), 1) != c.nulls.end();
    for (size_t i = 0; i < items.size(); ++i) {
        quint64* w = items[i].w + key.word;
        // The words were set to 0 at the start, which already is the packed form of Null.
        if (c.nulls[i])
            continue;
        std::optional<quint64> word;
        switch (c.kind) {
        case KeyColumn::Int:
            word = orderedWord(c.ints[i]);
            break;
        case KeyColumn::Time:
            word = orderedWord(Int128(c.times[i]));
            break;
        case KeyColumn::Real:
            word = orderedWord(c.reals[i]);
            break;
        case KeyColumn::Text: {
            const auto [hi, lo] = c.packedAfter(i, common);
            w[0] = hi;
            w[1] = lo;
            // A text packed as 0 ties with Null: compared whole too.
            if (!c.packedWhole(i, common) || (anyNull && hi == 0 && lo == 0))
                items[i].loose |= key.bit;
            continue;
        }
        case KeyColumn::Generic:
            break;
        }
        if (!word)
            return false;
        w[0] = *word;
    }
    // Inverting the words reverses their order and moves Null from the least to the greatest, so a
    // descending sort puts it last.
    if (c.desc)
        for (PackedRow& r : items)
            for (int k = 0; k < key.words; ++k)
                r.w[key.word + k] = ~r.w[key.word + k];
    return true;
}

// The rows (given in natural order) in the order of the keys: by the packed
// words, the unpacked keys on ties, then natural order, so the order is total
// and an unstable sort gives the stable result.
std::vector<PackedRow> packedOrder(const std::vector<KeyColumn>& cols, size_t n)
{
    // One text and one number fill the three words; a second text would need four and is compared
    // unpacked.
    std::vector<PackedRow> items(n);
    for (size_t i = 0; i < n; ++i)
        items[i].idx = quint32(i);
    std::vector<PackedKey> packed;
    int words = 0;
    for (size_t k = 0; k < cols.size(); ++k) {
        const KeyColumn& c = cols[k];
        const PackedKey key{k, words, c.kind == KeyColumn::Text ? 2 : 1, quint32(1) << k};
        // Stops at the first key that cannot be packed. A later one must not be packed either,
        // since words are compared before the unpacked keys and would outrank it.
        if (c.kind == KeyColumn::Generic || k >= 32 || words + key.words > int(std::size(PackedRow{}.w))
            || !packKey(c, key, c.kind == KeyColumn::Text ? c.commonPrefix() : 0, items))
            break;
        packed.push_back(key);
        words += key.words;
    }
    // Clears what a failed packKey left behind, because byWords compares all three words, used or
    // not.
    for (size_t i = 0; i < n; ++i)
        for (int k = words; k < int(std::size(items[i].w)); ++k)
            items[i].w[k] = 0;
    const size_t firstUnpacked = packed.size();
    // When each key is packed and no text is left open, whole words decide and the cheap
    // comparison is enough.
    const bool wordsDecide = firstUnpacked == cols.size()
        && std::none_of(items.begin(), items.end(), [](const PackedRow& r) { return r.loose != 0; });
    const auto byWords = [](const PackedRow& a, const PackedRow& b) {
        return std::tie(a.w[0], a.w[1], a.w[2], a.idx) < std::tie(b.w[0], b.w[1], b.w[2], b.idx);
    };
    if (wordsDecide) {
        std::sort(items.begin(), items.end(), byWords);
        return items;
    }
    const auto unpackedCompare = [&cols](size_t k, quint32 a, quint32 b) {
        const int r = cols[k].compare(int(a), int(b));
        return cols[k].desc ? -r : r;
    };
    // Goes key by key: a text the words leave undecided is compared in full before the next key's
    // words may count. The row number comes last and stands for natural order.
    std::sort(items.begin(), items.end(), [&](const PackedRow& a, const PackedRow& b) {
        for (const PackedKey& key : packed) {
            for (int j = key.word; j < key.word + key.words; ++j)
                if (a.w[j] != b.w[j])
                    return a.w[j] < b.w[j];
            if ((a.loose | b.loose) & key.bit)
                if (const int r = unpackedCompare(key.col, a.idx, b.idx))
                    return r < 0;
        }
        for (size_t k = firstUnpacked; k < cols.size(); ++k)
            if (const int r = unpackedCompare(k, a.idx, b.idx))
                return r < 0;
        return a.idx < b.idx;
    });
    return items;
}

} // namespace

void ClientDataSet::sortView(std::vector<RowData*>& rows) const
{
    const auto byOrder = [](const RowData* a, const RowData* b) { return a->order < b->order; };
    if (m_sort.isEmpty()) {
        if (!std::is_sorted(rows.begin(), rows.end(), byOrder))
            std::sort(rows.begin(), rows.end(), byOrder);
        return;
    }
    // packedOrder breaks ties by position, so the rows must arrive in natural order. The check
    // first spares a sort when they already do.
    if (!std::is_sorted(rows.begin(), rows.end(), byOrder))
        std::sort(rows.begin(), rows.end(), byOrder);
    const size_t n = rows.size();
    std::vector<KeyColumn> cols(size_t(m_sort.size()));
    for (int k = 0; k < m_sort.size(); ++k) {
        const int fi = fieldIndex(m_sort[k].field);
        const FieldInfo& f = m_fields[fi];
        KeyColumn& c = cols[size_t(k)];
        c.desc = m_sort[k].descending;
        c.ci = m_sort[k].caseInsensitive;
        c.kind = KeyColumn::kindOf(f.def.type);
        c.bcd = f.def.type == FieldType::Bcd;
        // Stored fields are read from the cells without making variants; a row being edited still
        // goes through its buffer.
        const bool direct = f.slot >= 0 && f.kind != FieldKind::Calculated && f.kind != FieldKind::Lookup;
        const auto fromCells = [&](size_t i) { return direct && !bufferOf(rows[i]); };
        const auto valueOf = [&](size_t i) { return RecordRef(this, rows[i], bufferOf(rows[i])).value(fi); };
        // All decimal keys need one scale to be comparable as units. A first pass finds the
        // largest: with a field scale of 2 and one value of scale 4, the column is built with 4.
        if (c.bcd) {
            c.scale = std::max(f.def.scale, 0);
            for (size_t i = 0; i < n; ++i) {
                // -1 marks a value that cannot be judged by its cell. It is then read as a
                // variant, like a boxed one, whose scale the cell does not show.
                const int cellKind = fromCells(i) ? int(m_cells.kind(rows[i]->cells, f.slot)) : -1;
                if (cellKind >= CellStore::Decimal0)
                    c.scale = std::max(c.scale, cellKind - CellStore::Decimal0);
                else if (cellKind < 0 || cellKind == CellStore::Boxed)
                    if (const QVariant v = valueOf(i); valueKind(v) == ValueKind::Decimal)
                        c.scale = std::max(c.scale, v.value<Decimal>().scale());
            }
        }
        c.prepare(n);
        // One value that does not suit the kind turns the whole column generic, because keys of
        // two forms cannot be compared with each other.
        bool fits = c.kind != KeyColumn::Generic;
        for (size_t i = 0; i < n && fits; ++i)
            fits = (fromCells(i) && c.putCell(i, m_cells, rows[i]->cells, f.slot)) || c.putVariant(i, valueOf(i));
        if (!fits) {
            c.kind = KeyColumn::Generic;
            c.ints.clear();
            c.reals.clear();
            c.texts.clear();
            c.owned.clear();
            c.times.clear();
            c.generic.resize(n);
            for (size_t i = 0; i < n; ++i) {
                c.generic[i] = valueOf(i);
                // Filled again for all rows, as the loop above stopped at the misfit.
                c.nulls[i] = isNullish(c.generic[i]);
            }
        }
    }
    const std::vector<PackedRow> order = packedOrder(cols, n);
    std::vector<RowData*> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = rows[order[i].idx];
    rows.swap(sorted);
}

bool ClientDataSet::rowPasses(const RowData* row) const
{
    // Decides on the edit buffer if the row has one, so post can test the row it has just written
    // the same way.
    if (!m_filtered || !m_compiledFilter || m_filter.isTrue())
        return true;
    return m_compiledFilter(RecordRef(this, row, bufferOf(row)));
}

void ClientDataSet::rebuildView(const RowData* keep)
{
    const int oldCur = m_cur;
    std::vector<RowData*> rows;
    rows.reserve(m_store.size());
    // Built from m_store alone, so a pending new row would vanish from the view; callers leave the
    // edit state first.
    for (const auto& r : m_store)
        if (rowPasses(r.get()))
            rows.push_back(r.get());
    sortView(rows);
    m_view.swap(rows);
    int cur = -1;
    if (keep) {
        // The cursor follows the kept row. If that row is gone, it stays at its old number as far
        // as the view reaches: number 9 in a view cut to 5 rows becomes 4.
        const auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end())
            cur = int(it - m_view.begin());
    }
    if (cur < 0)
        cur = oldCur < 0 ? 0 : oldCur;
    setCursor(cur, false);
    m_bof = m_eof = m_view.empty();
    ++m_version;
    // Raised together with m_version, so the steps that only rebuilt the view can be told from
    // those that changed rows.
    ++m_viewVersions;
    notifyReset();
    notifyCursor();
}

void ClientDataSet::placeInView(RowData* row)
{
    // The binary search needs a sorted view, and the changed row would spoil it, so it is taken
    // out first and then put in where it belongs.
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    if (it != m_view.end())
        m_view.erase(it);
    const auto pos = std::lower_bound(
        m_view.begin(), m_view.end(), row, [this](const RowData* a, const RowData* b) { return lessInOrder(a, b); });
    const auto placed = m_view.insert(pos, row);
    setCursor(int(placed - m_view.begin()), false);
}

void ClientDataSet::setSort(const QList<SortField>& sort, const QString& indexName)
{
    // All fields are checked before anything changes. On a closed data set unknown names are
    // accepted; loadStore drops those the data turns out not to have.
    for (const SortField& s : sort) {
        const int i = fieldIndex(s.field);
        if (isActive() && i < 0)
            throw DataSetError(tr("Поле %1 не найдено").arg(s.field));
        if (i >= 0 && (m_fields[i].kind == FieldKind::Calculated || m_fields[i].kind == FieldKind::Lookup))
            throw DataSetError(tr("Нельзя сортировать по вычисляемому полю %1").arg(s.field));
    }
    if (isActive())
        checkBrowseMode();
    m_sort = sort;
    m_indexName = sort.isEmpty() ? QString() : indexName;
    if (isActive()) {
        // The same rows in another order: the aggregates and the content stay.
        const bool aggregatesFresh = m_aggVersion == m_version;
        const bool contentFresh = m_contentAt == m_version;
        rebuildView(m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr);
        // rebuildView raised m_version, so the stamps are moved along. A cache that was stale
        // before, perhaps through the post above, stays stale.
        if (aggregatesFresh)
            m_aggVersion = m_version;
        if (contentFresh)
            m_contentAt = m_version;
    }
}

int ClientDataSet::sortState(QStringView field) const
{
    for (const SortField& s : m_sort)
        if (QStringView(s.field).compare(field, Qt::CaseInsensitive) == 0)
            return s.descending ? 1 : 2;
    return 0;
}

void ClientDataSet::toggleSort(const QString& field)
{
    const int i = fieldIndex(field);
    if (i < 0 || m_fields[i].kind == FieldKind::Calculated || m_fields[i].kind == FieldKind::Lookup)
        return;
    const QString name = m_fields[i].def.name;
    // Descending just when the field is already the sole key and ascending; in all other cases the
    // click sorts ascending. Repeated calls therefore alternate.
    const bool desc = m_sort.size() == 1 && m_sort.first().field.compare(name, Qt::CaseInsensitive) == 0
        && !m_sort.first().descending;
    setSort({SortField{name, desc, true}}, QStringLiteral("ix") + name);
}

void ClientDataSet::setFilter(const FilterExpr& filter)
{
    RowPredicate compiled;
    if (isActive()) {
        // Compiled before anything is replaced: if the expression names an unknown field, the
        // exception leaves the old filter working. On a closed data set the compiling is left to
        // loadStore.
        compiled = filter.compile(filterFields());
        checkBrowseMode();
    }
    m_filter = filter;
    m_compiledFilter = std::move(compiled);
    if (isActive() && m_filtered)
        rebuildView(m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr);
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    if (isActive())
        rebuildView(m_cur >= 0 ? m_view[size_t(m_cur)] : nullptr);
}

// ---- aggregates --------------------------------------------------------------------

void ClientDataSet::addAggregate(const QString& name, const QString& field, AggregateKind kind)
{
    m_aggregates.append({name, field, kind});
}

QVariant ClientDataSet::aggregateValue(QStringView name) const
{
    for (const NamedAggregate& a : m_aggregates)
        if (name.compare(a.name, Qt::CaseInsensitive) == 0)
            return aggregate(a.field, a.kind);
    throw DataSetError(tr("Нет агрегата %1").arg(name));
}

quint64 ClientDataSet::contentVersion() const
{
    // Steps at most once per m_version and just when asked. setSort moves m_contentAt along, so a
    // new order alone leaves the number as it was.
    if (m_contentAt != m_version) {
        ++m_content;
        m_contentAt = m_version;
    }
    return m_content;
}

std::shared_ptr<const ViewRows> ClientDataSet::viewRows() const
{
    // Callers share one snapshot until the version moves; one they still hold stays unchanged
    // after that.
    if (m_viewRows && m_viewRowsAt == m_version)
        return m_viewRows;
    auto rows = std::make_shared<ViewRows>();
    rows->m_count = int(m_view.size());
    // A row being edited or inserted shows values the store does not hold yet.
    if (m_state == DataSetState::Browse) {
        rows->m_ds = this;
        rows->m_store = storeVersion();
        // One bit per store row, set when the row is in the view: 1000 rows take 16 words. The
        // bits follow storeIndex, not view order, so sorting does not change them.
        rows->m_bits.assign((m_store.size() + 63) / 64, 0);
        for (const RowData* r : m_view)
            rows->m_bits[r->storeIndex / 64] |= quint64(1) << (r->storeIndex % 64);
    }
    m_viewRows = std::move(rows);
    m_viewRowsAt = m_version;
    return m_viewRows;
}

qsizetype ClientDataSet::viewRowsDistance(const ViewRows& before, const ViewRows& after) const
{
    // -1 means that the two cannot be compared: another data set, rows changed since, or a
    // snapshot taken during an edit.
    if (before.m_ds != this || after.m_ds != this || before.m_store != storeVersion() || after.m_store != storeVersion()
        || before.m_bits.size() != after.m_bits.size())
        return -1;
    qsizetype n = 0;
    // A bit that differs is a row that entered or left, so the sum tells a caller whether
    // following the changes is cheaper than starting over.
    for (size_t i = 0; i < after.m_bits.size(); ++i)
        n += std::popcount(before.m_bits[i] ^ after.m_bits[i]);
    return n;
}

void ClientDataSet::forEachViewChange(const ViewRows& before, const ViewRows& after,
    const std::function<void(const RecordRef& row, bool entered)>& fn) const
{
    if (viewRowsDistance(before, after) < 0)
        throw DataSetError(tr("Наборы строк сняты с разных данных"));
    for (size_t i = 0; i < after.m_bits.size(); ++i) {
        quint64 changed = before.m_bits[i] ^ after.m_bits[i];
        while (changed) {
            const int bit = std::countr_zero(changed);
            // Clears the lowest set bit, so the loop runs once per changed row: 1010 in binary
            // gives bit 1, then bit 3.
            changed &= changed - 1;
            const RowData* row = m_store[i * 64 + size_t(bit)].get();
            // The bit in the later snapshot tells the direction: set means the row entered the
            // view, clear means it left.
            fn(RecordRef(this, row, nullptr), (after.m_bits[i] >> bit) & 1);
        }
    }
}

QVariant ClientDataSet::aggregate(QStringView field, AggregateKind kind) const
{
    requireActive();
    const int fi = requireField(field);
    // Results are kept per field and kind for one version, so a footer that asks repeatedly costs
    // one pass over the view.
    if (m_aggVersion != m_version) {
        m_aggCache.clear();
        m_aggVersion = m_version;
    }
    const QString key = QString::number(fi) + QLatin1Char(':') + QString::number(int(kind));
    if (const auto it = m_aggCache.constFind(key); it != m_aggCache.constEnd())
        return *it;

    const FieldInfo& f = m_fields[fi];
    int count = 0;
    // Kept alongside the exact sums, so the total can go over to floating point when a value does
    // not fit the exact form, and so Avg has its numerator.
    double realSum = 0;
    qint64 intSum = 0;
    Decimal decSum(0, std::max(f.def.scale, 0));
    bool decimal = f.def.type == FieldType::Bcd;
    bool integral = !decimal && f.def.type != FieldType::Float;
    QVariant best;
    // Sums, counts and averages read stored floats straight from the cells.
    const bool cellFloats = f.slot >= 0 && f.kind != FieldKind::Calculated && f.kind != FieldKind::Lookup
        && kind != AggregateKind::Min && kind != AggregateKind::Max;
    for (const RowData* r : m_view) {
        if (cellFloats && !bufferOf(r) && f.slot < m_cells.width()) {
            const CellStore::Kind k = m_cells.kind(r->cells, f.slot);
            if (k == CellStore::Null || k == CellStore::Empty || k == CellStore::Missing)
                continue;
            const quint64 p = m_cells.payload(r->cells, f.slot);
            if (k == CellStore::Double) {
                ++count;
                decimal = integral = false;
                realSum += std::bit_cast<double>(p);
                continue;
            }
            // The sum takes the larger of the two scales, so no digit is lost: 0.10 plus 0.205 is
            // 100 + 205 = 305 units at scale 3.
            if (k >= CellStore::Decimal0 && decimal) {
                ++count;
                const Decimal d(Int128(qint64(p)), k - CellStore::Decimal0);
                const int scale = std::max(decSum.scale(), d.scale());
                decSum = Decimal(decSum.rescaled(scale).units() + d.rescaled(scale).units(), scale);
                realSum += d.toDouble();
                continue;
            }
            // This shortcut is for fields summed as integers; in other fields an integer cell
            // falls through to the variant path below.
            if ((k == CellStore::Int16 || k == CellStore::Int32 || k == CellStore::Int64) && integral) {
                ++count;
                intSum += qint64(p);
                realSum += double(qint64(p));
                continue;
            }
        }
        const QVariant v = RecordRef(this, r, bufferOf(r)).value(fi);
        if (isNullish(v))
            continue;
        ++count;
        if (kind == AggregateKind::Min || kind == AggregateKind::Max) {
            // The first value that is not Null starts the comparison, and later ones replace it
            // only when strictly better, so the first of equals stays.
            if (count == 1)
                best = v;
            else {
                const int c = compareValues(v, best, true);
                if ((kind == AggregateKind::Min && c < 0) || (kind == AggregateKind::Max && c > 0))
                    best = v;
            }
            continue;
        }
        if (kind == AggregateKind::Count)
            continue;
        const ValueKind vk = valueKind(v);
        if (decimal && vk == ValueKind::Decimal) {
            const Decimal d = v.value<Decimal>();
            const int scale = std::max(decSum.scale(), d.scale());
            decSum = Decimal(decSum.rescaled(scale).units() + d.rescaled(scale).units(), scale);
        } else if (integral && (vk == ValueKind::Int16 || vk == ValueKind::Int32 || vk == ValueKind::Int64)) {
            intSum += v.toLongLong();
        } else {
            // Once a value does not fit the exact form, the whole sum is taken from realSum.
            decimal = integral = false;
        }
        realSum += numericValue(v).value_or(0.0);
    }
    QVariant result;
    switch (kind) {
    case AggregateKind::Count:
        result = QVariant(count);
        break;
    case AggregateKind::Min:
    case AggregateKind::Max:
        result = count ? best : nullValue();
        break;
    case AggregateKind::Sum:
        // A sum over no values is Null rather than 0, so an empty column can be told from one that
        // adds up to zero.
        if (!count)
            result = nullValue();
        else if (decimal)
            result = decimalValue(decSum);
        else if (integral)
            result = QVariant(intSum);
        else
            result = QVariant(realSum);
        break;
    case AggregateKind::Avg:
        // Null values are not in the count, so they do not lower the average; the result is a
        // double even for decimal fields.
        result = count ? QVariant(realSum / count) : nullValue();
        break;
    }
    m_aggCache.insert(key, result);
    return result;
}

// ---- notifications ------------------------------------------------------------------

void ClientDataSet::notifyReset()
{
    // While controls are disabled the notice is just remembered; any number of them becomes one
    // signal in enableControls.
    if (m_controlsDisabled > 0)
        m_pendingReset = true;
    else
        emit dataSetChanged();
}

void ClientDataSet::notifyRecord(int row)
{
    if (m_controlsDisabled > 0)
        m_pendingReset = true;
    else if (row >= 0)
        emit recordChanged(row);
}

void ClientDataSet::notifyCursor()
{
    if (m_controlsDisabled > 0)
        m_pendingCursor = true;
    else
        emit cursorMoved(m_cur);
}

void ClientDataSet::enableControls()
{
    // Calls nest: only the last enableControls sends anything, and one without a matching disable
    // does nothing.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    // The marks are cleared before the signals go out, so a notice raised by a listener is not
    // lost or sent twice.
    const bool reset = std::exchange(m_pendingReset, false);
    const bool cursor = std::exchange(m_pendingCursor, false);
    if (reset)
        emit dataSetChanged();
    // After a reset the cursor is announced too, as listeners have just rebuilt their rows.
    if (reset || cursor)
        emit cursorMoved(m_cur);
}

void ClientDataSet::changed()
{
    // The version step makes cached lookups, aggregates and snapshots be computed afresh, which
    // also covers changes in what calculated fields depend on.
    ++m_version;
    notifyReset();
}

} // namespace qrt::client
