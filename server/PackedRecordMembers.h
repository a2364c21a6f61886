#pragma once

// The members that take a document or an archived operation as one packed
// record (Doc_AFEdit, Doc_WBillEdit, Doc_InvoiceEdit, Doc_UPDUnEdit, Arc_OP_OperAdd,
// Arc_OP_OperWareAdd): the record argument V is unpacked strictly, then each
// field goes to the function parameter of the same name, beside the member's
// other arguments as the member table maps them. A malformed record is
// refused before any database call, without a log entry.

namespace qrt::server {

// Registers the handlers with the dispatcher; call once before serving.
void registerPackedRecordMembers();

} // namespace qrt::server
