/*
 * Describes the filter's condition kinds and converts the values they compare. A condition code is
 * the key to everything in the first half: offeredCodes decides which codes a property kind gets,
 * and the captions, labels and predicates are chosen by the same code, partly by its position in a
 * table. The second half turns day numbers into dates and texts, with splitDays as the common
 * base, and reads numbers typed as text. The functions keep no state between calls.
 */
#include "FltCondKinds.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace qrt::filter {

namespace {

// Captions of the condition kinds by code.
constexpr std::array<const char*, kMaxCondCode + 1> kCaptions = {
    "",
    "Да",
    "Нет",
    "Равно",
    "Не равно",
    "Больше",
    "Больше или равно",
    "Меньше",
    "Меньше или равно",
    "Находится между",
    "Не находится между",
    "Пустое",
    "Не пустое",
    "Содержит",
    "Не содержит",
    "Начинается с",
    "Не начинается с",
    "Заканчивается на",
    "Не заканчивается на",
    "Входит в список",
    "Не входит в список",
};

// Words between a member's name and its value, codes 5 to 10.
constexpr std::array<const char*, 6> kCompareCaptions
    = {"Больше ", "Больше или равно ", "Меньше ", "Меньше или равно ", "Находится между ", "Не находится между "};
// Codes 13 to 18 name their test, so that "Равно" and "Содержит" differ.
constexpr std::array<const char*, 6> kPatternCaptions
    = {"содержит ", "не содержит ", "начинается с ", "не начинается с ", "заканчивается на ", "не заканчивается на "};
// Parallel to kCompareCaptions: the same six codes in the same order, worded for dates.
// CondCaption uses one index for both tables, so they must change together.
constexpr std::array<const char*, 6> kDateCaptions
    = {"с ", "с(включительно) ", "до ", "до(включительно) ", "в период ", "Не в период "};

// The codes offered for a property kind, in the order shown.
std::initializer_list<int> offeredCodes(int propKind, bool withoutLists, bool shortObjList)
{
    // An initializer_list only refers to its elements. These are static so that the elements still
    // exist after the return.
    static constexpr std::initializer_list<int> object = {3, 4, 11, 12, 19, 20};
    static constexpr std::initializer_list<int> objectShort = {3, 19};
    static constexpr std::initializer_list<int> bit = {1, 2, 11, 12};
    static constexpr std::initializer_list<int> text = {3, 4, 11, 12, 19, 20, 13, 14, 15, 16, 17, 18};
    static constexpr std::initializer_list<int> textNoLists = {3, 4, 11, 12, 13, 14};
    static constexpr std::initializer_list<int> number = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 19, 20};
    // withoutLists matters only for texts and shortObjList only for objects. The shorter text list
    // drops 15 to 18 as well as the list codes 19 and 20. An unknown kind gets no codes.
    switch (propKind) {
    case KindObject:
        return shortObjList ? objectShort : object;
    case KindBit:
        return bit;
    case KindStr:
        return withoutLists ? textNoLists : text;
    case KindInt:
    case KindFloat:
    case KindDate:
        return number;
    default:
        return {};
    }
}

constexpr qint64 kMsPerDay = 86'400'000;

// Day 0 of the OLE Automation date count, so 2.0 is 1 January 1900.
QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// Whole days and milliseconds of the day, the fraction taken as it is.
std::pair<qint64, qint64> splitDays(double days)
{
    // Truncation goes towards zero and the fraction loses its sign, so the time runs forward from
    // midnight on negative days too: -1.25 gives day -1 and 21,600,000 ms, which is 29 December
    // 1899, 06:00.
    double whole = std::trunc(days);
    qint64 ms = std::llround(std::fabs(days - whole) * double(kMsPerDay));
    // Rounding can fill a whole day, as with 0.9999999999. The time then becomes 0 and the day
    // moves one further from zero, which keeps ms within the range that QTime takes.
    if (ms >= kMsPerDay) {
        ms = 0;
        whole += days < 0 ? -1.0 : 1.0;
    }
    return {qint64(whole), ms};
}

} // namespace

QList<std::pair<QString, int>> CondKindNames(int propKind, bool withoutLists, bool shortObjList)
{
    QList<std::pair<QString, int>> list;
    for (int code : offeredCodes(propKind, withoutLists, shortObjList))
        list.append({QString::fromUtf8(kCaptions[size_t(code)]), code});
    return list;
}

bool CondKindOffered(int propKind, int code, bool withoutLists, bool shortObjList)
{
    for (int c : offeredCodes(propKind, withoutLists, shortObjList))
        if (c == code)
            return true;
    return false;
}

QString FirstValueLabel(int code)
{
    // Leaves out the codes for which CondNeedsPar1 is false, so the two must be changed together.
    if (code <= CondNo || code == CondEmpty || code == CondNotEmpty || code > kMaxCondCode)
        return {};
    return CondNeedsPar2(code) ? QStringLiteral("1-е значение") : QStringLiteral("Значение");
}

QString SecondValueLabel(int code)
{
    return CondNeedsPar2(code) ? QStringLiteral("2-е значение") : QString();
}

QString CondCaption(int propKind, int code)
{
    switch (code) {
    case CondYes:
        return QStringLiteral(": Да");
    case CondNo:
        return QStringLiteral(": Нет");
    case CondEqual:
    case CondInList:
        return QStringLiteral(": ");
    case CondNotEqual:
    case CondNotInList:
        return QStringLiteral("кроме: ");
    case CondEmpty:
        return QStringLiteral("Пустое");
    case CondNotEmpty:
        return QStringLiteral("Не пустое");
    default:
        break;
    }
    // Code 15 gives index 2, "начинается с ". The property kind plays no part for these codes.
    if (code >= CondContains && code < CondContains + int(kPatternCaptions.size()))
        return QString::fromUtf8(kPatternCaptions[size_t(code - CondContains)]);
    // Must come before the subtraction: a code below CondGreater would turn into a huge unsigned
    // index.
    if (code < CondGreater || code > CondNotBetween)
        return {};
    // Code 9 gives index 4: "в период " for a date, "Находится между " for a text or number.
    // Objects and bits have no such words and get an empty caption.
    const size_t i = size_t(code - CondGreater);
    if (propKind == KindDate)
        return QString::fromUtf8(kDateCaptions[i]);
    if (propKind == KindStr || propKind == KindInt || propKind == KindFloat)
        return QString::fromUtf8(kCompareCaptions[i]);
    return {};
}

bool CondNeedsPar1(int code)
{
    return (code >= CondEqual && code <= CondNotBetween) || (code >= CondContains && code <= kMaxCondCode);
}

bool CondNeedsPar2(int code)
{
    return code == CondBetween || code == CondNotBetween;
}

bool CondIsPattern(int code)
{
    return code >= CondContains && code <= CondNotEnds;
}

bool CondIsList(int code)
{
    return code == CondInList || code == CondNotInList;
}

// Removes one space after each separator and keeps further ones as part of the item: "5; 7;  9"
// gives "5", "7" and " 9". An empty text gives one empty item, not an empty list.
QStringList SplitListValue(const QString& par1)
{
    QStringList items = par1.trimmed().split(QLatin1Char(';'));
    for (int i = 1; i < items.size(); ++i)
        if (items[i].startsWith(QLatin1Char(' ')))
            items[i].remove(0, 1);
    return items;
}

// ---- values ----------------------------------------------------------------

QDateTime DaysToDateTime(double days)
{
    const auto [whole, ms] = splitDays(days);
    // UTC has no clock changes, so every time of day exists on every date.
    return QDateTime(dayZero().addDays(whole), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

double DateTimeToDays(const QDateTime& value)
{
    const qint64 whole = dayZero().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Mirrors splitDays: before day 0 the fraction is subtracted, so 29 December 1899, 06:00
    // becomes -1 - 0.25 = -1.25.
    return whole >= 0 ? double(whole) + fraction : double(whole) - fraction;
}

bool HasTimeOfDay(double days)
{
    // Asks for rounded milliseconds, so the tiny remainder of a calculation does not count as a
    // time.
    return splitDays(days).second != 0;
}

QString FormatDays(double days, const QString& datePattern, const QString& timePattern)
{
    const auto [whole, ms] = splitDays(days);
    const QDateTime dt = DaysToDateTime(days);
    QStringList parts;
    // Day 0 stands for no date and 0 ms for no time. DateTimeText gives "12:00:00" for 0.5,
    // "01.01.1900" for 2.0, both parts for 2.5 and an empty text for 0.
    if (whole != 0)
        parts.append(dt.date().toString(datePattern));
    if (ms != 0)
        parts.append(dt.time().toString(timePattern));
    return parts.join(QLatin1Char(' '));
}

QString DateTimeText(double days)
{
    return FormatDays(days, QStringLiteral("dd.MM.yyyy"), QStringLiteral("hh:mm:ss"));
}

// Reads only what stands before the first ";", so "12,5; 7" gives 12.5. Empty and unreadable texts
// give 0 as well; a caller that must tell them from a real 0 needs ReadNumberStrict.
double ParseNumberText(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype semi = t.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        t = t.left(semi).trimmed();
    if (t.isEmpty())
        return 0;
    return ReadNumberStrict(t).value_or(0);
}

bool IsPlainNumber(QStringView text, bool withFraction)
{
    qsizetype i = !text.isEmpty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && withFraction && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required, so "-" and "." fail while ".5" and "5." pass.
    return digits;
}

std::optional<double> ReadNumberStrict(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!IsPlainNumber(t, true))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- condition texts -------------------------------------------------------

} // namespace qrt::filter
