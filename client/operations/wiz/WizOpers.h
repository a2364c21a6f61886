#pragma once

// The operations a wizard creates: a header from the few values a wizard
// sets (every other value empty), created through CallOperAdd and approved
// at once, each failure raised with the wizard's own text; and the server's
// word that a write-off left its object at zero.

#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <QVariantList>

#include <functional>

namespace qrt::client {

struct WizOperHeader {
    int operVid = 1;
    QVariant business;
    bool correct = false;
    bool typeIn = false;
    QVariant currencyOper;
    QVariant priceFin; // PriceFinOper; empty unless set
    QVariant currencySys;
    QVariant repr;
    QVariant warehouse;
    QVariant warehouseExt;
    QVariant manufactExt;
    QVariant currencyInv;
    QString comment;
};

// The logged-in user's id; Null without a data module.
QVariant WizUserId();

// The 76 values of OP_OperAdd_v2 for the header: RateOper, Koeff and
// OperState 0, the logged-in user as creator, VatIn true, AutoGen false.
QVariantList WizHeaderValues(const WizOperHeader& h);

// Creates the operation; a result below 1 raises failText.
int CreateWizOper(const WizOperHeader& h, const QString& failText);
// Creates an operation through CallOperAdd from the named values of
// OP_OperAdd_v2; not a correction, rate, nature and state 0, VAT included,
// not generated, the logged-in user as creator, everything else not named
// empty. The new id, or -1.
int CreateWizOper(const QVariantHash& named);
// Adds a goods line through OP_OperWareAdd_BackToCA; a refusal raises
// failText followed by the server's reason.
void AddWizLine(int oper, const QVariant& goods, const QVariant& measure, double amount, const QVariant& price,
    const QVariant& summSys, bool byStockCost, const QString& failText);
// Runs fn in one server transaction: commits when it returns, rolls back
// and passes the error on when it throws.
void RunWizTrans(const std::function<void()>& fn);
// Approves the operation as the logged-in user; any answer but 1 raises failText.
void ApproveWizOper(int oper, const QString& failText);
// Raises the server's reason when the approved write-off did not leave what
// it wrote off at zero (the balance changed since it was read).
void RequireWrittenOff(int id);
// Raises the server's reason when the return takes back more of a goods item
// than its source operation moved.
void RequireReturnWithin(int returnId, int sourceId);

} // namespace qrt::client
