/*
 * Hosts the money frame in the shared editor window and guards the visa with a balance check. A
 * click on the visa button goes through PrevViza, which validates the frame, then the completeness
 * of the record, then the amount. When the amount fails the check, the user decides whether to
 * correct it or to approve it anyway.
 */
#include "uOperFin.h"

#include "ClientDataSet.h"
#include "DialogService.h"
#include "MoneyAdvMenu.h"
#include "OperRows.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WindowMessages.h"
#include "frOperFin.h"
#include "uFormApi_Oper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

constexpr int kFinVisaRight = 16;

OperWindowTraits finTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperFin");
    t.designCaption = QStringLiteral("Финансовая операция");
    t.newCaption = QStringLiteral("Создание финансовой операции");
    t.existingCaption = QStringLiteral("Финансовая операция №");
    t.editRight = Right::MoneyOperations;
    t.visaRight = kFinVisaRight;
    t.positionPrefix = QStringLiteral("qz267");
    return t;
}

} // namespace

TOperFin::TOperFin()
    : TOperFin(new TfOperFin)
{
}

// The one frame is passed to the base in two roles and kept in fOperFin1 with its full type, which
// the checks below use.
TOperFin::TOperFin(TfOperFin* frame)
    : TOperEditorWindow(finTraits(), frame, frame)
    , fOperFin1(frame)
{
    resize(640, 720);
}

void TOperFin::applyVisaState(bool hasVisa)
{
    // An approved money operation is only looked at.
    if (hasVisa)
        btnVisa->hide();
}

void TOperFin::visaClicked()
{
    visaThroughPrevViza();
}

bool TOperFin::CheckAmount(double& amount)
{
    return fOperFin1->CheckAmount(amount);
}

// Returns true when the visa may go on. The message is filled just for incomplete data; the other
// refusals return false with it empty.
bool TOperFin::PrevViza(QString& message, QString& caption)
{
    message.clear();
    caption = QStringLiteral("Визирование невозможно");
    if (!fOperFin1->CheckAndConfirm())
        return false;
    if (!IsOperDataComplete(*fOperFin1->header())) {
        message = QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
        return false;
    }
    double balance = 0;
    // The question is asked only if the amount check fails. Answering No returns true, so the visa
    // proceeds despite the balance; Yes falls through to the correction below.
    if (fOperFin1->CheckAmount(balance) || !wantsToFixSum())
        return true;
    fOperFin1->DBEdit2->setFocus();
    // Posted rather than sent, so the owner handles the refusal after this call has returned. The
    // event queue takes ownership of the event.
    if (owner())
        QCoreApplication::postEvent(owner().data(), new WindowMessageEvent(WM_OPERVISAREFUSED, GetID_Oper()));
    return false;
}

bool TOperFin::wantsToFixSum()
{
    const ClientDataSet& h = *fOperFin1->header();
    // Index 1 is an outgoing operation, whose money leaves id_Acc; otherwise the account is
    // id_Acc_Ext. The name in the text is switched the same way, so it matches the balance asked
    // from the server.
    const bool out = fOperFin1->cbOperTypeIn->currentIndex() == 1;
    const QVariant account = out ? h.value(u"id_Acc") : h.value(u"id_Acc_Ext");
    const QString name = out ? h.asString(u"SrcName") : h.asString(u"ReprName");
    const QString text = QStringLiteral("Вы хотите списать со счета сумму, превышающую остаток.\r\nОстаток на счете \"")
        + name + QStringLiteral("\" равен  \r\n")
        + CallServer(QStringLiteral("UN_AccSumm"), {account, QVariant()}).toString()
        + QStringLiteral("\r\nХотите исправить сумму операции???");
    // The visa can be requested while this window isn't shown; the question then appears over the
    // owner.
    QWidget* on = isVisible() || !owner() ? static_cast<QWidget*>(this) : qobject_cast<QWidget*>(owner().data());
    // No is the default button, so a plain Enter keeps the sum and lets the approval continue.
    const auto answer = DialogService::ask(
        {QMessageBox::Critical, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}, on);
    return answer == QMessageBox::Yes;
}

// Each button is created just once; the null tests keep a repeated initialization from adding a
// second one to the row.
void TOperFin::initializeMore()
{
    // The menu right of the kind is its visa right.
    if (!sbDocForm)
        sbDocForm = AddOperPrintButton(*this, buttonRow(), {{QString(), QStringLiteral("ShowDocPayIn")}});
    if (!btnAdvMenu)
        btnAdvMenu = AddMoneyAdvMenu(*this, buttonRow(), kFinVisaRight, false);
}

} // namespace qrt::client
