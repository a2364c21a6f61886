#pragma once

// An operation's detail rows turned into new rows for a copied operation, and
// whether the operation header is complete enough for a visa.

#include <QStringView>

namespace qrt::client {

class ClientDataSet;
class RecordRef;

void DuplicateExtDataRows(ClientDataSet& dataSet);
void DuplicateOperWareRows(ClientDataSet& dataSet);
void DuplicateBJRows(ClientDataSet& dataSet);

// Whether the operation header at the cursor is complete enough for a visa.
bool IsOperDataComplete(const ClientDataSet& dataSet);
// The same for one row of a list of operation rows.
bool IsOperRowComplete(const RecordRef& row);
// Whether a row of a list of operations is drawn bold: not approved, with a
// day difference.
bool IsOperRowBold(const RecordRef& row);
// Whether the field is a name with a main record (SrcName, ReprName,
// WareName) filled in the row without its main record.
bool IsOperNameWithoutMain(const RecordRef& row, QStringView field);

} // namespace qrt::client
