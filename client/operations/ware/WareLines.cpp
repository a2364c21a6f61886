#include "WareLines.h"

#include "ClientDataSet.h"
#include "DataSetFilter.h"

#include <QRegularExpression>

#include <cmath>

namespace qrt::client {

namespace {

// Quantities as the lines keep them: up to four decimals, a decimal comma,
// no trailing zeros ("0,236").
QString amountText(double value)
{
    return formatNumber(QStringLiteral("0.####"), value);
}

// Stock the server counts as there: the tolerance of its own check, in base units.
constexpr double kStockTolerance = 0.00005;

} // namespace

double RoundHundredthsEven(double value)
{
    // Scaled by 100 in long double so that 0.125 and 0.375 keep their ties.
    return double(std::nearbyint(static_cast<long double>(value) * 100.0L) / 100.0L);
}

double WareLineSum(double amount, double price)
{
    return amount != 0 ? amount * price : price;
}

std::optional<double> OffsetSumOf(double lineSum, double rateOper, double rateSys)
{
    if (rateOper <= 0 || rateSys <= 0)
        return std::nullopt;
    return RoundHundredthsEven(lineSum * rateOper / rateSys);
}

std::optional<double> PriceOfOffsetSum(double offsetSum, double amount, double rateOper, double rateSys)
{
    if (amount == 0 || rateOper <= 0 || rateSys <= 0)
        return std::nullopt;
    return RoundHundredthsEven(offsetSum * rateSys / rateOper) / amount;
}

double LineKoef(const QVariant& realKoef)
{
    const double k = realKoef.isNull() || !realKoef.isValid() ? 0 : realKoef.toDouble();
    return k > 0 ? k : 1;
}

LineStock CompareLineStock(double availableBase, double requestedBase, double koef)
{
    LineStock s;
    s.available = availableBase / koef;
    s.requested = requestedBase / koef;
    // Compared as the server compares at the visa, so the two never disagree.
    s.fits = availableBase - requestedBase >= -kStockTolerance;
    return s;
}

QString StockRefusalText(const QString& wareName, const QString& measure, const LineStock& stock)
{
    return QStringLiteral("Нельзя списать больше, чем остаток на складе.\r\nОстаток равен товара \"%1\" %2 %3\r\n"
                          "Вы хотите списать %4 %3")
        .arg(wareName, amountText(stock.available), measure, amountText(stock.requested));
}

PastedNumbers ParsePastedNumbers(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    PastedNumbers pasted;
    for (const QString& line : std::as_const(lines)) {
        QList<std::optional<double>> cells;
        for (const QString& cell : line.split(u'\t')) {
            if (cell.trimmed().isEmpty()) {
                cells << std::nullopt;
                continue;
            }
            const std::optional<double> number = parseTypedNumber(cell);
            if (!number) {
                return {{}, QStringLiteral("В буфере обмена не число: \"%1\".").arg(cell.trimmed())};
            }
            cells << number;
        }
        pasted.rows << cells;
    }
    return pasted;
}

} // namespace qrt::client
