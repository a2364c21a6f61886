#pragma once

// Members of the lookup and administration families that follow a course of
// their own: the balance text of an account, the measure name, a currency by id, the detail
// members of the administration windows, and table maintenance (index
// density and re-index).

#include <QString>
#include <QVariant>

namespace qrt::server {

class TQort;

// Registers the handlers with the dispatcher; call once before serving.
void registerMaintenanceMembers();

namespace lookupadmin {

// One balance line: the sum with two decimals and a point, a blank, the
// currency name ("1500.50 Доллар США").
QString accSummLine(const QVariant& summ, const QVariant& currencyName);

// The members, callable directly (tests, the dispatcher's handlers).
QVariant UN_AccSumm(TQort& rdm, const QVariant& idAcc, const QVariant& date);
QVariant GetMeasureName(TQort& rdm, const QVariant& idMeasure);
// A currency by id (ID; out AName, AShortName; in-out RateRBL): 1 with the
// names and the rate per unit (1 for the base currency, Rate / Value when
// Value is above 0, else the caller's value); -1 when there is none.
QVariant CurByID(TQort& rdm, QVariantList& args);
// Density of a table's indexes in percent; raises without a log entry.
QVariant SHOWCONTIG(TQort& rdm, const QVariant& tableName);
// 1 after rebuilding the table's indexes; -1 with a log entry on any failure,
// also when a client transaction is open.
qint32 DBREINDEX(TQort& rdm, const QVariant& tableName);

} // namespace lookupadmin

inline constexpr const char* kReindexInTransactionText
    = "Переиндексация таблиц невозможна внутри незавершенной транзакции";

} // namespace qrt::server
