#pragma once

// The month columns of the shipment and consumption reports: eighteen
// months from the first month of the period, those after its last month
// hidden, so a period longer than eighteen months shows its first eighteen.

#include <QDate>
#include <QList>

namespace qrt::client {

inline constexpr int kReportMonths = 18;

struct MonthBand {
    QDate month; // its first day
    bool visible = false;
};

QList<MonthBand> MonthBands(const QDate& from, const QDate& to);

} // namespace qrt::client
