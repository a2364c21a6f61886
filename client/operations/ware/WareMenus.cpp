/*
 * Adds two buttons to the window that hosts a goods operation: one for its printed documents and
 * one for extra functions. The second is the shared money menu with two payment items put into it.
 * Their captions and enabled states are worked out again whenever the menu opens, since the sums,
 * currencies and saved state change while the user edits. Both items end in pay, which stores the
 * controls and then hands a filled parameter set to ShowOperFin.
 */
#include "WareMenus.h"

#include "ActionGuard.h"
#include "MoneyAdvMenu.h"
#include "OperEditorWindow.h"
#include "ServerAccess.h"
#include "frCurSelector.h"
#include "frOperWare.h"
#include "uFormApi_Oper.h"

#include <QAction>
#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

namespace qrt::client {

namespace {

// Without this right there is no button, and AddWareAdvMenu returns nullptr.
constexpr int kAdvMenuRight = 18;

// "1 234,5": the sum as the menu shows it.
QString menuSum(double sum)
{
    // Two decimals are always written, so the comma protects the zeros of the whole part: 100,00
    // becomes 100, 1 234,50 becomes 1 234,5 and 0,05 stays as it is.
    return QLocale(QLocale::Russian).toString(sum, 'f', 2).remove(QRegularExpression(QStringLiteral(",?0+$")));
}

QAction* payAction(QMenu* menu, QAction* before, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    // When before is null Qt appends the action at the end of the menu, so the item still appears
    // if the anchor action is not found.
    menu->insertAction(before, a);
    return a;
}

// A payment of the lines' sum (offset: of their offset sum) in the other direction.
void pay(TOperEditorWindow& w, TfOperWare* f, bool offset)
{
    // Posts a line or header value still being edited, so that the sums read below include it.
    f->StoreControls();
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = w.GetID_Oper();
    p.IsCopy = true;
    p.IsPay = true;
    p.PayCurrency = (offset ? f->fCurSelector2 : f->fCurSelector1)->GetCurID();
    p.PaySumm = offset ? f->GetLinesSysSum() : f->GetLinesSum();
    // Index 0 is the incoming type, so an incoming operation gives an outgoing payment and the
    // other way round.
    p.PayTypeIn = f->cbOperTypeIn->currentIndex() != 0;
    ShowOperFin(&w, p);
}

} // namespace

QPushButton* AddWarePrintMenu(TOperEditorWindow& w, TfOperWare& frame, QHBoxLayout* row)
{
    static const QList<OperPrintItem> items = {
        {QStringLiteral("Акт приемки"), QStringLiteral("ShowDocFinalAct")},
        {QStringLiteral("Доверенность"), QStringLiteral("ShowDocWarrant")},
        {QStringLiteral("Заявка на склад"), QStringLiteral("ShowDocWHOrd")},
        {QStringLiteral("Приходный кассовый ордер"), QStringLiteral("ShowDocPayIn")},
        {QStringLiteral("Счет"), QStringLiteral("ShowDocDAcc")},
        {QStringLiteral("Счет-фактура"), QStringLiteral("ShowDocAF")},
        {QStringLiteral("Товарная накладная"), QStringLiteral("ShowDocInv")},
        {QStringLiteral("Товарно-транспортная накладная"), QStringLiteral("ShowDocWBill")},
        {QStringLiteral("Универсальный передаточный документ"), QStringLiteral("ShowDocUPD")},
    };
    return AddOperPrintButton(w, row, items, frame.lines());
}

QPushButton* AddWareAdvMenu(TOperEditorWindow& w, TfOperWare& frame, QHBoxLayout* row)
{
    QPushButton* button = AddMoneyAdvMenu(w, row, kAdvMenuRight, false);
    if (!button)
        return nullptr;
    QMenu* menu = button->menu();
    // The payments come after the offset of the same day.
    QAction* gen = menu->findChild<QAction*>(QStringLiteral("advAPGen"));
    QAction* advPay = payAction(menu, gen, "advPay", QStringLiteral("Создать платеж"));
    QAction* advPaySys = payAction(menu, gen, "advPay_SYS", QStringLiteral("Создать платеж на сумму зачета"));
    TfOperWare* f = &frame;
    // The slots hold the window by reference and the frame by pointer, and the window is their
    // context object. The frame therefore has to live as long as the window does.
    QObject::connect(menu, &QMenu::aboutToShow, &w, [&w, f, advPay, advPaySys] {
        // A new operation has the id -1, and a payment needs the id of a stored one.
        const bool saved = w.GetID_Oper() > 0;
        // The other direction's name, the sum and the currency.
        const QString other = f->cbOperTypeIn->itemText(f->cbOperTypeIn->currentIndex() == 0 ? 1 : 0);
        advPay->setEnabled(saved);
        advPay->setText(saved
                ? QStringLiteral("Создать платеж, %1 %2 %3")
                      .arg(other, menuSum(f->GetLinesSum().toDouble()), f->fCurSelector1->GetCurName().toString())
                : QStringLiteral("Создать платеж"));
        // GetLinesSysSum answers -1 while no offset is in force, so the test for a positive sum
        // covers both that case and an empty offset.
        const double sys = f->GetLinesSysSum().toDouble();
        advPaySys->setEnabled(saved && sys > 0);
        advPaySys->setText(advPaySys->isEnabled()
                ? QStringLiteral("Создать платеж на сумму зачета, %1 %2 %3")
                      .arg(other, menuSum(sys), f->fCurSelector2->GetCurName().toString())
                : QStringLiteral("Создать платеж на сумму зачета"));
    });
    QObject::connect(advPay, &QAction::triggered, &w, [&w, f] { ActionGuard::run([&w, f] { pay(w, f, false); }); });
    QObject::connect(advPaySys, &QAction::triggered, &w, [&w, f] { ActionGuard::run([&w, f] { pay(w, f, true); }); });
    return button;
}

} // namespace qrt::client
