#pragma once

// What the wizards share on their way to the server: an approved operation
// made from named header values, and the server's word that a write-off
// left its object at zero.

#include <QString>
#include <QVariantHash>

namespace qrt::client {

// The logged-in user's id; Null without a data module.
QVariant WizUserId();

// Creates an operation through CallOperAdd from the named values of
// OP_OperAdd_v2; not a correction, rate, nature and state 0, VAT included,
// not generated, the logged-in user as creator, everything else not named
// empty. The new id, or -1.
int CreateWizOper(const QVariantHash& named);

// Approves the operation with the logged-in user; any answer but 1 raises failText.
void ApproveWizOper(int id, const QString& failText);

// Raises the server's reason when the approved write-off did not leave what
// it wrote off at zero (the balance changed since it was read).
void RequireWrittenOff(int id);

} // namespace qrt::client
