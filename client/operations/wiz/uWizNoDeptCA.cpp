/*
 * Clears the debts of chosen counterparties in one of two ways, fixed by InitNoDeptCA before the
 * run. In the payment mode one server call per counterparty does the work; otherwise the balances
 * are read and an offset is created for each currency that is not near zero. Counterparties
 * without a representative do not stop the run: their names are collected and added to the closing
 * message.
 */
#include "uWizNoDeptCA.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Numerals.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "frCurSelector.h"

#include <cmath>
#include <memory>

namespace qrt::client {

namespace {

// Settlement balances are kept in hundredths; anything above this is acted on.
constexpr double kSmallestDebt = 0.00005;

} // namespace

TWizNoDeptCA::TWizNoDeptCA()
    : TWizNoDept(QStringLiteral("TWizNoDeptCA"), QStringLiteral("Списание задолженности с контрагентов"),
        QStringLiteral("Выбранные контрагенты"), ObjKind::ContrAgent)
{
}

void TWizNoDeptCA::InitNoDeptCA(const TParamBlnc& params, bool paymentMode)
{
    m_paymentMode = paymentMode;
    fCurSelector1->setVisible(!paymentMode);
    // With no counterparty in the record, its business is not selected either, and the list loads
    // only if the selector already holds a business.
    if (!isNullish(params.id_ContrAgent)) {
        AddChosenObj(params.id_ContrAgent, CallServer(QStringLiteral("GetCAName"), {params.id_ContrAgent}).toString());
        fBsnSelector1->SetBsnID(params.id_business);
    }
    if (fBsnSelector1->GetBsnID().toInt() > 0)
        loadSource();
}

QString TWizNoDeptCA::question(int count) const
{
    return NumeralText(count, QStringLiteral("Сгенерировать зачетные операции по %1 контрагенту?"),
        QStringLiteral("Сгенерировать зачетные операции по %1 контрагентам?"),
        QStringLiteral("Сгенерировать зачетные операции по %1 контрагентам?"));
}

QString TWizNoDeptCA::doneText() const
{
    QString text = NumeralText(m_count, QStringLiteral("Создана %1 зачетная операция"),
        QStringLiteral("Создано %1 зачетные операции"), QStringLiteral("Создано %1 зачетных операций"));
    if (!m_withoutRepr.isEmpty())
        text += QStringLiteral("\nНе списана задолженность контрагентов без представителя: ")
            + m_withoutRepr.join(QStringLiteral(", "));
    return text;
}

// The two modes count differently: here m_count grows by one per counterparty, in writeOffDebts by
// one per currency offset. Any server answer but 1, Null included, is raised as an error.
void TWizNoDeptCA::writeOff(const QVariant& id, const QString& name)
{
    if (!m_paymentMode) {
        writeOffDebts(id, name);
        return;
    }
    const QVariant answer = CallServer(QStringLiteral("OffPayment"), {id});
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(QStringLiteral("Ошибка при зачете платежей контрагента \"%1\"").arg(name));
    ++m_count;
}

void TWizNoDeptCA::writeOffDebts(const QVariant& counterparty, const QString& name)
{
    readBalances(cdsCASumm, QStringLiteral("dsCASumm"), QStringLiteral("@id_ContrAgent"), counterparty);
    for (cdsCASumm.first(); !cdsCASumm.eof(); cdsCASumm.next()) {
        const double debt = cdsCASumm.asFloat(u"OperSumm");
        if (std::abs(debt) <= kSmallestDebt)
            continue;
        // Asked only once a balance worth settling is found, so a counterparty without debt is not
        // reported for lacking a representative.
        const QVariant repr = CallServer(QStringLiteral("GetFirstRepr"), {counterparty});
        if (isNullish(repr) || repr.toInt() <= 0) {
            m_withoutRepr << name;
            // The representative does not depend on the currency, so the other rows would fail
            // too; leaving here also lists the name only once.
            return;
        }
        // A positive balance (the business owes) is settled by an outgoing offset.
        createApproved({{QStringLiteral("OperVid"), 4}, {QStringLiteral("OperTypeIn"), debt < 0},
                           {QStringLiteral("Id_CurrencyOper"), cdsCASumm.value(u"Id_CurrencyOper")},
                           {QStringLiteral("PriceFinOper"), std::abs(debt)}, {QStringLiteral("id_Repr"), repr},
                           {QStringLiteral("OpComment"), QStringLiteral("Автоматическое списание задолженности")}},
            true);
        ++m_count;
    }
}

void ShowNoDeptCAWizard(const TParamBlnc& params, bool paymentMode)
{
    auto window = std::make_unique<TWizNoDeptCA>();
    try {
        window->InitNoDeptCA(params, paymentMode);
    } catch (const std::exception& e) {
        // The failure is raised again as a UserError with readable text, while the unique_ptr, not
        // yet released, frees the window.
        throw UserError(ActionGuard::errorText(e));
    }
    window.release()->show();
}

} // namespace qrt::client
