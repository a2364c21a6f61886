/*
 * Turns a period into a fixed run of month columns; 15.11.2023 to 03.02.2024 gives November to
 * October, with November to February visible.
 */
#include "MonthBands.h"

namespace qrt::client {

QList<MonthBand> MonthBands(const QDate& from, const QDate& to)
{
    QList<MonthBand> bands;
    QDate month(from.year(), from.month(), 1);
    const QDate limit = QDate(to.year(), to.month(), 1).addMonths(1);
    for (int n = 1; n <= kReportMonths; ++n) {
        bands.append({month, month < limit});
        month = month.addMonths(1);
    }
    return bands;
}

} // namespace qrt::client
