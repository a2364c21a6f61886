#pragma once

// The operations a wizard creates: a header from the few values a wizard
// sets (every other value empty), created through CallOperAdd and approved
// at once, each failure raised with the wizard's own text.

#include <QString>
#include <QVariant>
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

// The 76 values of OP_OperAdd_v2 for the header: RateOper, Koeff and
// OperState 0, the logged-in user as creator, VatIn true, AutoGen false.
QVariantList WizHeaderValues(const WizOperHeader& h);

// Creates the operation; a result below 1 raises failText.
int CreateWizOper(const WizOperHeader& h, const QString& failText);
// Adds a goods line through OP_OperWareAdd_BackToCA; -1 raises failText.
void AddWizLine(int oper, const QVariant& goods, const QVariant& measure, double amount, const QVariant& price,
    const QVariant& summSys, bool byStockCost, const QString& failText);
// Runs fn in one server transaction: commits when it returns, rolls back
// and passes the error on when it throws.
void RunWizTrans(const std::function<void()>& fn);
// Approves the operation as the logged-in user; any answer but 1 raises failText.
void ApproveWizOper(int oper, const QString& failText);

} // namespace qrt::client
