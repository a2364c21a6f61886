/*
 * Writes whole numbers and money amounts in Russian words. An amount is first rounded to whole
 * hundredths as a 128-bit integer, then split into a sign, the digits of the whole units and two
 * digits of hundredths; only the whole units are spelled out. NumToWords works on digit text,
 * which lets it go beyond the built-in integer types, and WordFormByNumber chooses the noun form
 * that agrees with a number. The double overload converts to Decimal first, so all sums share one
 * rounding.
 */
#include "NumTools.h"

#include "UserError.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace qrt::client {

namespace {

using Words = std::array<const char*, 10>;

// Indexed by the digit itself. The empty entry for 0 is skipped by appendWord, so a zero digit
// leaves no word and no extra blank.
const Words kUnitsMasculine{"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const Words kUnitsFeminine{"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const Words kTeens{"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать",
    "семнадцать", "восемнадцать", "девятнадцать"};
// The entry for 1 is empty because ten to nineteen come from kTeens.
const Words kTens{
    "", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const Words kHundreds{
    "", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// The forms used after 1, after 2 to 4 and after other numbers, as chosen by WordFormByNumber.
struct GroupWord {
    const char* one;
    const char* few;
    const char* many;
};

// By the number of digits after the group's units digit: 3, 6 ... 24.
const std::array<GroupWord, 8> kGroups{{
    {"тысяча", "тысячи", "тысяч"},
    {"миллион", "миллиона", "миллионов"},
    {"миллиард", "миллиарда", "миллиардов"},
    {"триллион", "триллиона", "триллионов"},
    {"квадриллион", "квадриллиона", "квадриллионов"},
    {"квинтиллион", "квинтиллиона", "квинтиллионов"},
    {"секстиллион", "секстиллиона", "секстиллионов"},
    {"септиллион", "септиллиона", "септиллионов"},
}};

// Eight groups above the units, three digits each.
constexpr int kMaxDigits = 27;

void appendWord(QString& out, const QString& word)
{
    if (word.isEmpty())
        return;
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    out += word;
}

void appendWord(QString& out, const char* word)
{
    appendWord(out, QString::fromUtf8(word));
}

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString int128Digits(UInt128 value)
{
    QString digits;
    // The body runs at least once, so zero gives "0" and not an empty text.
    do {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The amount in whole hundredths, rounded half to even.
Int128 hundredths(const Decimal& amount)
{
    Int128 units = amount.units();
    int scale = amount.scale();
    for (; scale < 2; ++scale)
        units *= 10;
    if (scale == 2)
        return units;
    Int128 divisor = 1;
    for (; scale > 2; --scale)
        divisor *= 10;
    // Half to even: 0.125 leaves 12 with rest 5, a tie on an even number, and stays 12; 0.135
    // leaves 13 with the same rest and becomes 14.
    Int128 quotient = units / divisor;
    Int128 rest = units % divisor;
    const Int128 twice = (rest < 0 ? -rest : rest) * 2;
    // The sign is taken from the units because the quotient may already be 0: -0.006 has to round
    // to -1 hundredth.
    const int sign = units < 0 ? -1 : 1;
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += sign;
    return quotient;
}

Decimal decimalOf(double amount)
{
    // Infinity and not-a-number have no digits to spell, so they are refused before the
    // conversion.
    if (!std::isfinite(amount))
        throw UserError(QStringLiteral("Сумма не является числом"));
    // The shortest digits that still identify the double are used, so 0.1 becomes exactly 0.1 and
    // not its longer binary expansion.
    const auto value = Decimal::fromString(QString::number(amount, 'f', QLocale::FloatingPointShortest));
    if (!value)
        throw UserError(QStringLiteral("Сумма не является числом"));
    return *value;
}

struct SplitAmount {
    bool negative;
    QString units;
    QString cents; // two digits
};

SplitAmount split(const Decimal& amount)
{
    // The sign is judged after rounding, so -0.001 becomes a plain zero. For 12.5 the total is
    // 1250, split into "12" and "50".
    const Int128 total = hundredths(amount);
    const UInt128 magnitude = total < 0 ? UInt128(-total) : UInt128(total);
    const int cents = int(magnitude % 100);
    return {total < 0, int128Digits(magnitude / 100), QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'))};
}

QString withSign(bool negative, const QString& text)
{
    // NumToWords starts with a capital, which has to be lowered once "Минус" stands in front.
    return negative ? QStringLiteral("Минус ") + lowerFirst(text) : text;
}

bool isRuble(const QString& curName)
{
    const QString name = curName.trimmed().toLower();
    // An empty name counts as roubles too, and the prefix test covers both "руб." and "рубль".
    return name.isEmpty() || name.startsWith(QStringLiteral("руб")) || name == QLatin1String("rub")
        || name == QLatin1String("rur");
}

} // namespace

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Strips the blank and the control characters below it; a no-break space stays.
    while (begin < end && text[begin].unicode() < 33)
        ++begin;
    while (end > begin && text[end - 1].unicode() < 33)
        --end;
    return text.mid(begin, end - begin);
}

QString WordFormByNumber(const QString& number, const QString& one, const QString& few, const QString& many)
{
    bool ok = false;
    // Two digits decide the form, so a number of any length works. 21 takes the first form, but 11
    // to 14 take the last: 112 is judged by 12. Text that is not a number counts as 0 and also
    // takes the last form.
    int n = number.right(2).toInt(&ok);
    if (!ok)
        n = 0;
    const int last = n % 10;
    if (last == 1 && n != 11)
        return one;
    if (last >= 2 && last <= 4 && (n < 12 || n > 14))
        return few;
    return many;
}

QString NumToWords(const QString& digitText)
{
    for (const QChar c : digitText) {
        if (c < u'0' || c > u'9')
            throw UserError(QStringLiteral("Число для записи словами содержит не только цифры: \"%1\"").arg(digitText));
    }
    QString digits = digitText;
    // Leading zeros go before the length check, so they do not count towards the limit; one digit
    // is kept for zero.
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > kMaxDigits)
        throw UserError(QStringLiteral("Число слишком велико для записи словами"));

    QString out;
    const int length = int(digits.size());
    int nonZero = 0;
    // Walks from the highest digit, with after telling how many digits follow. For "21011" it adds
    // "двадцать", "одна", "тысяча", then "одиннадцать" for the last two digits together. nonZero
    // counts the digits other than 0 in the current group of three.
    for (int p = 0; p < length; ++p) {
        const int d = digits[p].unicode() - u'0';
        const int after = length - p - 1;
        switch ((after + 1) % 3) {
        case 0: // hundreds
            appendWord(out, kHundreds[d]);
            break;
        case 2: // tens; ten plus the next digit takes the units place's word
            if (d == 1 && p + 1 < length) {
                appendWord(out, kTeens[digits[p + 1].unicode() - u'0']);
                // With the next digit cleared, the units place adds no second word, and its group
                // word takes the form for 0: 12000 gives "двенадцать тысяч".
                digits[p + 1] = u'0';
            } else {
                appendWord(out, kTens[d]);
            }
            break;
        default: { // units, then the group's word
            if (d > 0)
                ++nonZero;
            // Only the thousands need the feminine "одна" and "две"; the larger groups are
            // masculine.
            appendWord(out, after == 3 ? kUnitsFeminine[d] : kUnitsMasculine[d]);
            // A group of three zeros gets no name, so 1000000 is "Один миллион" without "тысяч".
            if (nonZero > 0 && after >= 3) {
                const GroupWord& group = kGroups[after / 3 - 1];
                appendWord(out,
                    WordFormByNumber(QString(QChar(u'0' + d)), QString::fromUtf8(group.one),
                        QString::fromUtf8(group.few), QString::fromUtf8(group.many)));
            }
            nonZero = 0;
            // Skips the count below the switch; otherwise this digit would be carried into the
            // next group and name it even when it is all zeros.
            continue;
        }
        }
        if (d > 0)
            ++nonZero;
    }
    out = TrimBlanks(out);
    // Reached for "0" and also for an empty text, which passes the digit check.
    if (out.isEmpty())
        out = QStringLiteral("ноль");
    return upperFirst(out);
}

QString SumToWordsRub(const Decimal& amount)
{
    const SplitAmount parts = split(amount);
    // The hundredths stay in digits while their noun still agrees with them: 1234.5 gives "Одна
    // тысяча двести тридцать четыре рубля 50 копеек".
    const QString text = NumToWords(parts.units) + u' '
        + WordFormByNumber(parts.units, QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей"))
        + u' ' + parts.cents + u' '
        + WordFormByNumber(parts.cents, QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек"));
    return withSign(parts.negative, text);
}

QString SumToWordsRub(double amount)
{
    return SumToWordsRub(decimalOf(amount));
}

QString SumToWordsCur(const Decimal& amount, const QString& curName, const QString& curPartName)
{
    if (isRuble(curName))
        return SumToWordsRub(amount);
    const SplitAmount parts = split(amount);
    // Other currency names are printed as given, without agreeing with the number: 2 with "USD"
    // and no name for the hundredths gives "Два USD 00".
    QString text = NumToWords(parts.units) + u' ' + curName.trimmed() + u' ' + parts.cents;
    if (!curPartName.trimmed().isEmpty())
        text += u' ' + curPartName.trimmed();
    return withSign(parts.negative, text);
}

} // namespace qrt::client
