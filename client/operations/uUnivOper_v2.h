#pragma once

// The one save routine of the operation editors: the header created or
// changed in one server call with its extra values, then the goods lines and
// the budget links, all in one server transaction; and CallOperAdd, the one
// place that creates an operation on the server.

#include "BudgetLinks.h"

#include <QVariantHash>
#include <QVariantList>

namespace qrt::client {

class ClientDataSet;
class TfExtDataVal;
struct TExtValues;

// Values 1 to 74 of the header calls, from the header's current row and the
// extra values: Null kept, empty flags false, empty numbers 0, blank document
// texts Null, and a mirror half turned to its stored side.
QVariantList OperHeaderValues(const ClientDataSet& header, const TExtValues& extra);

// Creates an operation from the 76 values of OP_OperAdd_v2; the new id, or
// -1. Errors of the server reach the caller.
int CallOperAdd(const QVariantList& values);

// The 76 values of OP_OperAdd_v2 from the named ones (argument names, letter
// case ignored); every value not named is empty. An unknown name throws.
QVariantList OperAddValues(const QVariantHash& named);

// Saves the operation of the header: id -1 creates it and receives the new
// id, any other id changes it from the header's RowVersion (a save over
// another user's change is refused). Every failure rolls back (when the
// routine opened the transaction), puts the id back and throws with the
// reason; the data sets keep the user's input. After a save the header holds
// the new row version.
bool SaveOperation(int& id_Oper, ClientDataSet& header, ClientDataSet* lines, TfExtDataVal* extData,
    IOperBudgetLinks* budgetLinks, bool inTransaction);

} // namespace qrt::client
