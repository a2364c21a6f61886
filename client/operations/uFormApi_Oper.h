#pragma once

// The operation form interface: the openers of the operation editors, the
// road of an editor from its opening to what its closing asks for, and the
// windows that start from an operation. Every window opens editors here.

#include "IOper.h"
#include "OperRecords.h"

#include <functional>

class QWidget;

namespace qrt::client {

class ClientDataSet;
struct TParamBlnc;

// The editor windows, one per kind family.
enum class OperEditorKind { Ware, Fin, Offset, Empty, CrnCh, Ware_FFF, Fin_FFF };

// Makes an unshown editor window of a kind; each editor unit registers its own.
using OperEditorFactory = std::function<IOper*()>;
void RegisterOperEditor(OperEditorKind kind, OperEditorFactory make);
// A right in any business: without it the rights message, and the action stops.
void DemandOperRight(int right);
bool HasOperEditor(OperEditorKind kind);
// The editor of an operation kind (OperVid), if it has one.
bool OperEditorKindOf(int operVid, OperEditorKind& kind);

// Openers, one per kind: a new operation, a copy or a correction demands the
// kind's right in any business (the rights message, and nothing opens); an
// existing one opens without a check, its window decides about read-only.
// owner receives the change messages (nullptr: nobody).
void ShowOperWare(OperOwner owner, const TOperParamz& params);
void ShowOperFin(OperOwner owner, const TOperParamz& params);
void ShowOperOffset(OperOwner owner, const TOperParamz& params);
void ShowOperEmpty(OperOwner owner, const TOperParamz& params);
void ShowOperCrnCh(OperOwner owner, const TOperParamz& params);
void ShowOperWare_FFF(OperOwner owner, const TOperParamz& params);
void ShowOperFin_FFF(OperOwner owner, const TOperParamz& params);
// The opener of the kind (OperVid); false, opening nothing, for a kind
// without an editor (3, 103).
bool ShowOperByVid(int operVid, OperOwner owner, const TOperParamz& params);

// Initialises the editor and shows it modeless, or with IsVisaNow approves
// at once without showing it when its checks pass. Takes the editor: an
// error frees it and reaches the caller.
void ShowOperEditor(OperOwner owner, const TOperParamz& params, IOper* editor);
// What the editor's modal result asks for after it closed: the save, the
// re-date, then DoOperAction. A refused save throws (the window stays open).
void ApplyOperEditorResult(OperOwner owner, TOperParamz& params, IOper* editor);
// The server action of a modal result and the change message to the owner;
// a refusal shows its box, posts nothing and gives false.
bool DoOperAction(
    OperOwner owner, const ClientDataSet* header, const TOperParamz& params, OperResult result, bool visaAllowed);
// Whether to approve a just-saved operation: the kind's visa right in its
// business, a complete header and the user's Yes.
bool AskVisa(OperOwner owner, const ClientDataSet* header);
// The visa right of an operation kind for AskVisa; 0 when the kind has none.
int AskVisaRight(const ClientDataSet& header);
// Opens a copy of the header's operation in the editor of its kind.
void CopyOper(const ClientDataSet& header);

// The counterparty settlement card and the account card of the header's
// operation.
// The journal of an editor's child operations over its rows, made in page
// (the journal's frame, or a plain grid without the journal subsystem).
QWidget* EmbedChildOperations(
    QWidget* page, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged = {});

void ShowOperCABalance(const ClientDataSet& header);
void ShowOperAccCard(const ClientDataSet& header);
// The wizards that start from an operation, the main window or the goods
// list: the return to a supplier of a receipt, the return from a customer of
// a shipment (owner receives the change message), the stock transfer, the
// write-offs of counterparty debts (or, in payment mode, the same-day payment
// offset) and of account balances, and the revaluation of a warehouse's goods
// (warehouse Null and goods 0 or less for none; owner receives the change
// message).
void ShowWizBackToCA(OperOwner owner, int operId);
void ShowWizBackFromCA(OperOwner owner, int operId);
void ShowWizReplaceWare(const TParamBlnc& params);
void ShowWizNoDeptCA(const TParamBlnc& params, bool paymentMode);
void ShowWizNoDeptAcc(const TParamBlnc& params);
void OpenReValWizard(OperOwner owner, const QVariant& warehouse, int goods);

// The revisions dialog "Редакции операций": true when the revision was
// accepted or rejected.
bool ShowChangeOper(int id_Oper);

} // namespace qrt::client
