/*
 * Picks the Russian plural form from the number's last two digits and puts the number into the
 * chosen text.
 */
#include "Numerals.h"

#include <cstdlib>

namespace qrt::client {

NumeralForm NumeralFormOf(qint64 n)
{
    // The sign is dropped, so -21 takes the form of 21.
    const qint64 last2 = std::llabs(n) % 100;
    const qint64 last = last2 % 10;
    // Must come before the last-digit tests: 111 ends in 1 but is Many.
    if (last2 >= 11 && last2 <= 14)
        return NumeralForm::Many;
    if (last == 1)
        return NumeralForm::One;
    if (last >= 2 && last <= 4)
        return NumeralForm::Few;
    return NumeralForm::Many;
}

QString NumeralText(qint64 n, const QString& one, const QString& few, const QString& many)
{
    const QString& text = NumeralFormOf(n) == NumeralForm::One ? one
        : NumeralFormOf(n) == NumeralForm::Few                 ? few
                                                               : many;
    return text.contains(QLatin1String("%1")) ? text.arg(n) : text;
}

} // namespace qrt::client
