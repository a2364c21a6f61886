/*
 * Runs the editor window of a warehouse operation: its captions, its extra menus and the checks
 * that precede a visa. One frame object is handed to the base class and also kept as a typed
 * pointer, through which the header record and the goods lines are read. The visa button leads
 * through visaThroughPrevViza, and PrevViza stops at the first check that fails, leaving the
 * reason in message and caption. A header with OperVid 201, a reservation, gets its own button
 * text and result code and skips the amount check.
 */
#include "uOperWare.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WareHeader.h"
#include "WareMenus.h"
#include "WindowMessages.h"
#include "frCurSelector.h"
#include "frOperWare.h"
#include "uFormApi_Oper.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

constexpr int kWareVisaRight = 17;
constexpr int kToProductionVisaRight = 18;

OperWindowTraits wareTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperWare");
    t.designCaption = QStringLiteral("Складская операция");
    t.newCaption = QStringLiteral("Создание складской операции");
    t.existingCaption = QStringLiteral("Складская операция №");
    t.editRight = Right::WarehouseOperations;
    t.positionPrefix = QStringLiteral("qz26");
    return t;
}

} // namespace

TOperWare::TOperWare()
    : TOperWare(new TfOperWare)
{
}

TOperWare::TOperWare(TfOperWare* frame)
    : TOperEditorWindow(wareTraits(), frame, frame)
    , fOperWare1(frame)
{
    resize(900, 700);
}

void TOperWare::visaClicked()
{
    const bool reservation = fOperWare1->header()->asInteger(u"OperVid") == 201;
    visaThroughPrevViza(reservation ? OperResult::Retry : OperResult::Yes);
}

void TOperWare::applyVisaState(bool hasVisa)
{
    if (hasVisa)
        btnVisa->hide();
}

void TOperWare::initializeMore()
{
    // A copy is titled as a new reservation even when id_Oper is not -1.
    if (params().IsRez) {
        setWindowTitle(params().id_Oper == -1 || params().IsCopy
                ? QStringLiteral("Новое резервирование")
                : QStringLiteral("Резервирование №%1").arg(params().id_Oper));
    }
    if (fOperWare1->header()->asInteger(u"OperVid") == 201)
        btnVisa->setText(QStringLiteral("Отгрузить"));
    // The null checks here and below keep a repeated call from adding the same buttons to the row
    // again.
    if (!sbDocForm)
        sbDocForm = AddWarePrintMenu(*this, *fOperWare1, buttonRow());
    if (!btnAdvMenu)
        btnAdvMenu = AddWareAdvMenu(*this, *fOperWare1, buttonRow());
    // The shipment of a reservation is a new operation, not the reservation.
    if (!params().IsRez && fOperWare1->StartOperVid() == 201 && GetID_Oper() == -1)
        setWindowTitle(QStringLiteral("Создание складской операции"));
}

bool TOperWare::PrevViza(QString& message, QString& caption)
{
    caption = QStringLiteral("Визирование невозможно");
    message.clear();
    TfOperWare* f = fOperWare1;
    ClientDataSet& h = *f->header();
    // Right 18 replaces 17 only when all three conditions hold: OperTypeIn is false, a warehouse
    // is set and id_Manufact_Ext is set. If one of them fails, 17 is asked for, in both cases for
    // the header's business.
    const bool toProduction
        = !h.asBoolean(u"OperTypeIn") && !h.isNull(u"id_Warehouse") && !h.isNull(u"id_Manufact_Ext");
    const int right = toProduction ? kToProductionVisaRight : kWareVisaRight;
    // isHidden: the immediate approval asks a window that is never shown.
    if (btnVisa->isHidden() || !Server().hasRight(right, h.value(u"id_business"))) {
        message = QStringLiteral("Нет прав на визирование операции");
        return false;
    }
    if (!ReprCounterpartyKnown(h)) {
        message = QStringLiteral("У представителя не выбран контрагент");
        f->edReprName->setFocus();
        return false;
    }
    // This refusal leaves message empty, unlike the checks before and after it.
    if (!f->CheckAndConfirm())
        return false;
    if (!IsOperDataComplete(h)) {
        message = QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
        return false;
    }
    if (isNullish(f->fCurSelector1->GetCurID())) {
        message = QStringLiteral("Не выбрана валюта расчета\r\nВизирование невозможно");
        f->fCurSelector1->cbCur->setFocus();
        return false;
    }
    if (h.asInteger(u"OperVid") != 201) {
        QString refusal;
        if (!f->CheckAmount(&refusal)) {
            message = refusal;
            caption.clear();
            // The refused line stays current; its fourth column takes the focus.
            QAbstractItemView* view = f->DBGridEh1->view();
            view->setFocus();
            view->setCurrentIndex(f->DBGridEh1->model()->index(f->lines()->currentRow(), 3));
            // Posted rather than sent, so the owner handles it from the event loop and not inside
            // this check; the event queue takes ownership of the event object.
            if (owner())
                QCoreApplication::postEvent(owner().data(), new WindowMessageEvent(WM_OPERVISAREFUSED, GetID_Oper()));
            return false;
        }
    }
    return true;
}

// Only the returned flag carries the outcome: amount is set to 0 and not filled from the lines.
// The refusal is shown here, while PrevViza hands the same text to its caller.
bool TOperWare::CheckAmount(double& amount)
{
    amount = 0;
    QString refusal;
    if (fOperWare1->CheckAmount(&refusal))
        return true;
    DialogService::error(QString(), refusal, this);
    return false;
}

} // namespace qrt::client
