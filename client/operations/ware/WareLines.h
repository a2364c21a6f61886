#pragma once

// The arithmetic of goods lines: the line sum, rounding to hundredths, the
// offset sum and its reverse, and the stock comparison in the line's measure.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace qrt::client {

// Rounds to hundredths, ties to even (0.125 -> 0.12, 0.375 -> 0.38).
double RoundHundredthsEven(double value);

// The line sum: amount x price, or the price alone when the amount is 0.
double WareLineSum(double amount, double price);

// The offset sum of a line sum: the sum converted from the settlement
// currency (rate per unit rateOper) into the offset currency (rateSys),
// rounded to hundredths. Empty when a rate is not above 0.
std::optional<double> OffsetSumOf(double lineSum, double rateOper, double rateSys);

// The price that gives an offset sum back: the offset sum converted into the
// settlement currency, rounded to hundredths, and divided by the amount.
// Empty when the amount is 0 or a rate is not above 0.
std::optional<double> PriceOfOffsetSum(double offsetSum, double amount, double rateOper, double rateSys);

// How many base units one unit of a line's measure holds: 1 when empty or 0.
double LineKoef(const QVariant& realKoef);

// The stock comparison of a line: the available and the requested amounts in
// the line's measure (both given in base units) and whether they fit.
struct LineStock {
    double available = 0;
    double requested = 0;
    bool fits = true;
};
LineStock CompareLineStock(double availableBase, double requestedBase, double koef);

// "Нельзя списать больше, чем остаток на складе." with the goods, the amounts
// and the measure.
QString StockRefusalText(const QString& wareName, const QString& measure, const LineStock& stock);

// Numbers pasted into the goods lines as a spreadsheet copies them: cells
// split by tabs, rows by line breaks (a closing break adds no row). An empty
// cell is empty here and leaves its value. error names the first cell that
// is not a number; rows is then empty.
struct PastedNumbers {
    QList<QList<std::optional<double>>> rows;
    QString error;
};
PastedNumbers ParsePastedNumbers(const QString& text);

} // namespace qrt::client
