#pragma once

// The counterparty debt write-off (TWizNoDeptCA, "Списание остатков с
// контрагентов"): for each chosen counterparty and each currency of its
// settlement balance an approved offset with its first representative that
// brings the balance to zero; in the payment mode the same-day payment
// offset of the server instead.

#include "WizNoDept.h"

namespace qrt::client {

struct TParamBlnc;

class TWizNoDeptCA : public TWizNoDept {
    Q_OBJECT

public:
    TWizNoDeptCA();

    // The record's counterparty is chosen and its business selected; the
    // payment mode hides the currency.
    void InitNoDeptCA(const TParamBlnc& params, bool paymentMode);

protected:
    QString question(int count) const override;
    void startRun() override { m_withoutRepr.clear(); }
    void writeOff(const QVariant& id, const QString& name) override;
    QString progressText() const override { return QStringLiteral("Создание зачетных операций"); }
    QString doneText() const override;

private:
    void writeOffDebts(const QVariant& counterparty, const QString& name);

    bool m_paymentMode = false;
    ClientDataSet cdsCASumm;
    // Counterparties left out for want of a representative.
    QStringList m_withoutRepr;
};

// Opens a new wizard window; an error frees it and is raised again.
void ShowNoDeptCAWizard(const TParamBlnc& params, bool paymentMode);

} // namespace qrt::client
