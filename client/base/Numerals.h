#pragma once

// The form of a noun after a number: one (1, 21, 101 товар), few (2, 3, 4,
// 22 товара) and many (0, 5..20, 11..14, 111 товаров). Messages with counts
// and amounts in words take their words from here.

#include <QString>

namespace qrt::client {

enum class NumeralForm { One, Few, Many };

NumeralForm NumeralFormOf(qint64 n);

// The text of the number's form; "%1" in it stands for the number.
QString NumeralText(qint64 n, const QString& one, const QString& few, const QString& many);

// The three forms of one message, e.g. "Удалить %1 счет?", "Удалить %1 счета?", "Удалить %1 счетов?".
struct NumeralTexts {
    QString one;
    QString few;
    QString many;
    QString text(qint64 n) const { return NumeralText(n, one, few, many); }
};

} // namespace qrt::client
