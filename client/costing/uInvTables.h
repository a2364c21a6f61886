#pragma once

// The plan and fact cost tables drawn from a cost model: one row per value,
// a column per site and a total. Cells are texts as the tables show them
// ("0.00"; an empty value an empty cell).

#include "uInvObj.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace qrt::client {

struct InvTableRow {
    QString caption;
    int kind = 0;
    std::array<QString, 4> sites;
    std::optional<QString> total; // none: the row has no total
};

QList<InvTableRow> FactTableRows(const TInvObj& fact);
QList<InvTableRow> PlanTableRows(const TInvObj& plan, const Var& amount1);

// A value as a cell: "0.00", empty for an empty value; integral plan hours
// as whole numbers.
QString invCell(const Var& v, bool whole = false);

} // namespace qrt::client
