#pragma once

// The filter server's members that save, read and delete filters: a table of
// the database function each one calls with its arguments in order, and the
// argument that takes an output column.

#include "RpcObject.h"

#include <QString>
#include <QVariantList>

#include <span>

namespace qrt::server {
class TQort;
}

namespace qrt::filtersrv {

struct FilterMemberRow {
    const char* name; // "FLT_FilterAdd", matched without letter case
    const char* function; // the database function, called by name
    const char* args; // its arguments in the member's order: "p_name, p_id_univ"
    int outArg; // the argument the column outColumn is written back to; -1 none
    const char* outColumn;
};

std::span<const FilterMemberRow> filterMemberRows();
const FilterMemberRow* findFilterMember(const QString& member);

// Runs the member on the logged-in data module's connection: the result is
// the function's first column, database refusals reach the client as their
// messages. Throws RpcError.
CallOutcome callFilterMember(server::TQort& rdm, const FilterMemberRow& row, QVariantList& args);

} // namespace qrt::filtersrv
