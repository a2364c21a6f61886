#pragma once

// The account balance write-off (TWizNoDeptAcc, "Списание остатков со
// счета"): for each chosen account and each currency of its balance an
// approved money operation that moves the balance to the target ("Куда
// списать:", an account or a representative) and leaves the account at
// zero; with a representative and "Зачесть задолженность" an approved offset
// per currency then settles the moved total with it.

#include "WizNoDept.h"

#include <QMap>

class QCheckBox;
class QLineEdit;

namespace qrt::client {

struct TParamBlnc;

class TWizNoDeptAcc : public TWizNoDept {
    Q_OBJECT

public:
    TWizNoDeptAcc();

    // "..." by "Куда списать:": an account or a representative of the business.
    void Button1Click();
    // The target as the picker returns it; another kind raises.
    void applyTarget(int kind, const QVariant& id, const QString& name);
    void businessChosen() override;

    QLineEdit* edName = nullptr;
    QCheckBox* CheckBox1 = nullptr;

protected:
    bool checkInput() override;
    QString question(int count) const override;
    void startRun() override { m_mdSumm.clear(); }
    void writeOff(const QVariant& id, const QString& name) override;
    void finishRun() override;
    QString progressText() const override { return QStringLiteral("Создание операций"); }
    QString doneText() const override;

private:
    QVariant m_targetAcc;
    QVariant m_targetRepr;
    QVariant m_loadedBusiness;
    ClientDataSet cdsAccSumm;
    // Per currency, the total of the balances moved.
    QMap<int, double> m_mdSumm;
};

// Opens a new wizard window; an error frees it and is raised again.
void ShowNoDeptAccWizard(const TParamBlnc& params);

} // namespace qrt::client
