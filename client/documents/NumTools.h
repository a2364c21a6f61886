#pragma once

// Numbers and money amounts in Russian words for printed documents: a digit
// string in words, an amount as whole units in words and hundredths in
// digits, and the word form that agrees with a number.

#include "QrtValue.h"

#include <QString>

namespace qrt::client {

// The digits (most significant first, leading zeros allowed) in words, first
// letter in upper case: "021" gives "Двадцать один", "0" "Ноль". Raises a
// UserError for a character that is not a digit.
QString NumToWords(const QString& digits);

// The form for one, for two to four or for five and more that agrees with
// the number written in the text (its last two characters).
QString WordFormByNumber(const QString& number, const QString& one, const QString& few, const QString& many);

// The text without blanks and control characters at both ends.
QString TrimBlanks(const QString& text);

// The amount rounded to whole kopecks, half to even, as rubles in words and
// kopecks in two digits: "Два рубля 02 копейки"; below zero "Минус ...".
QString SumToWordsRub(const Decimal& amount);
QString SumToWordsRub(double amount);

// The amount in the document's currency: rubles as SumToWordsRub; any other
// currency as the units in words, its name, the hundredths in two digits
// and the name of its hundredths ("Десять USD 05 цент").
QString SumToWordsCur(const Decimal& amount, const QString& curName, const QString& curPartName);

} // namespace qrt::client
