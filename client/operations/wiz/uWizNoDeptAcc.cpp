/*
 * Moves leftover money off the chosen accounts to one target, an account or a representative. The
 * target is held in two fields of which at most one is filled, and that choice steers both the
 * operations and the offset option. Within a run, startRun empties the per-currency totals,
 * writeOff adds the balances it moves, and finishRun turns the totals into offsets, so they depend
 * on that order.
 */
#include "uWizNoDeptAcc.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "Numerals.h"
#include "QrtValue.h"
#include "SelectedObj.h"
#include "SysObjSelect.h"
#include "UserError.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace qrt::client {

namespace {

// Account balances are kept in hundredths; anything above this is acted on.
constexpr double kSmallestBalance = 0.005;

} // namespace

TWizNoDeptAcc::TWizNoDeptAcc()
    : TWizNoDept(QStringLiteral("TWizNoDeptAcc"), QStringLiteral("Списание остатков со счета"),
        QStringLiteral("Выбранные счета"), ObjKind::Account)
{
    auto* target = new QHBoxLayout;
    target->addWidget(new QLabel(QStringLiteral("Куда списать:"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    target->addWidget(edName, 1);
    auto* button1 = new QPushButton(QStringLiteral("..."), this);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->setFixedWidth(24);
    target->addWidget(button1);
    CheckBox1 = new QCheckBox(QStringLiteral("Зачесть задолженность"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setEnabled(false);
    target->addWidget(CheckBox1);
    content()->addLayout(target);
    connect(button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    // Recorded before the first load so that businessChosen can tell a real change from the same
    // business chosen again.
    m_loadedBusiness = business();
    loadSource();
}

void TWizNoDeptAcc::businessChosen()
{
    if (business() == m_loadedBusiness)
        return;
    m_loadedBusiness = business();
    loadSource();
}

void TWizNoDeptAcc::Button1Click()
{
    if (fBsnSelector1->GetBsnName().trimmed().isEmpty()) {
        fBsnSelector1->edName->setFocus();
        DialogService::error(QStringLiteral("Сначала выберите бизнес"), QStringLiteral("Не выбран бизнес"), this);
        return;
    }
    TSelectedObj sel;
    // The picker receives the current target: account 7 goes in with its kind and 7 as the last
    // argument, no target as ObjNone and -1.
    sel.ObjID = !isNullish(m_targetAcc) ? m_targetAcc : m_targetRepr;
    sel.ObjType = !isNullish(m_targetAcc) ? ObjAccount : (!isNullish(m_targetRepr) ? ObjRepr : ObjNone);
    if (SelectSysObjInBsn(this, business().toInt(), sel, QVariant(), ObjKinds{ObjKind::Account, ObjKind::Repr}, 0,
            isNullish(sel.ObjID) ? -1 : sel.ObjID.toInt()))
        applyTarget(sel.ObjType, sel.ObjID, sel.ObjName);
    CheckBox1->setEnabled(!isNullish(m_targetRepr));
}

void TWizNoDeptAcc::applyTarget(int kind, const QVariant& id, const QString& name)
{
    // Both ids are cleared before one is filled, so an account and a representative are never set
    // together.
    m_targetAcc = QVariant();
    m_targetRepr = QVariant();
    edName->setText(name);
    if (kind == ObjAccount)
        m_targetAcc = id;
    else if (kind == ObjRepr)
        m_targetRepr = id;
    else
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    CheckBox1->setEnabled(!isNullish(m_targetRepr));
}

bool TWizNoDeptAcc::checkInput()
{
    if (edName->text().trimmed().isEmpty()) {
        edName->setFocus();
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбрано куда списать"), this);
        return false;
    }
    return TWizNoDept::checkInput();
}

QString TWizNoDeptAcc::question(int count) const
{
    return NumeralText(count, QStringLiteral("Сгенерировать операции по %1 счету?"),
        QStringLiteral("Сгенерировать операции по %1 счетам?"), QStringLiteral("Сгенерировать операции по %1 счетам?"));
}

QString TWizNoDeptAcc::doneText() const
{
    return NumeralText(m_count, QStringLiteral("Создана %1 операция"), QStringLiteral("Создано %1 операции"),
        QStringLiteral("Создано %1 операций"));
}

// Each row is one currency. A balance of 150.25 gives an outgoing operation for 150.25 and one of
// -40 an incoming one for 40: the amount is always positive and OperTypeIn carries the direction.
void TWizNoDeptAcc::writeOff(const QVariant& id, const QString&)
{
    // The target may itself be among the chosen accounts; money is not moved from an account to
    // itself.
    if (!isNullish(m_targetAcc) && id.toInt() == m_targetAcc.toInt())
        return;
    readBalances(cdsAccSumm, QStringLiteral("dsAccSumm"), QStringLiteral("@id_Acc"), id);
    for (cdsAccSumm.first(); !cdsAccSumm.eof(); cdsAccSumm.next()) {
        const double balance = cdsAccSumm.asFloat(u"Summ");
        if (std::abs(balance) <= kSmallestBalance)
            continue;
        const QVariant cur = cdsAccSumm.value(u"Id_CurrencyOper");
        createApproved(
            {{QStringLiteral("OperVid"), 2}, {QStringLiteral("OperTypeIn"), balance < 0},
                {QStringLiteral("Id_CurrencyOper"), cur}, {QStringLiteral("PriceFinOper"), std::abs(balance)},
                {QStringLiteral("id_Repr"), m_targetRepr}, {QStringLiteral("id_Acc"), id},
                {QStringLiteral("id_Acc_Ext"), m_targetAcc},
                {QStringLiteral("OpComment"), QStringLiteral("Автоматическое списание остатков со счета")}},
            true);
        ++m_count;
        // Counted only once the money has moved.
        m_mdSumm[cur.toInt()] += balance;
    }
}

// Balances are netted per currency over the accounts: 150.25 and -40 leave 110.25, booked as one
// incoming offset, the reverse of the direction writeOff uses for a positive balance. These
// offsets do not raise m_count, so doneText leaves them out.
void TWizNoDeptAcc::finishRun()
{
    if (isNullish(m_targetRepr) || !CheckBox1->isChecked())
        return;
    for (auto it = m_mdSumm.cbegin(); it != m_mdSumm.cend(); ++it) {
        // Sums of doubles leave tiny remainders: 0.1 + 0.2 - 0.3 is not exactly zero. Rounding to
        // hundredths first makes the comparison with 0 reliable.
        const double total = std::round(it.value() * 100) / 100;
        if (total == 0)
            continue;
        createApproved({{QStringLiteral("OperVid"), 4}, {QStringLiteral("OperTypeIn"), total > 0},
                           {QStringLiteral("Id_CurrencyOper"), it.key()},
                           {QStringLiteral("PriceFinOper"), std::abs(total)}, {QStringLiteral("id_Repr"), m_targetRepr},
                           {QStringLiteral("OpComment"),
                               QStringLiteral("Автоматическое списание остатков со счета - взаимозачет")}},
            false);
    }
}

void ShowNoDeptAccWizard(const TParamBlnc& params)
{
    Q_UNUSED(params);
    // The pointer owns the window until show has returned, so an exception before that frees it.
    auto window = std::make_unique<TWizNoDeptAcc>();
    window->show();
    window.release();
}

} // namespace qrt::client
