/*
 * Runs the editor window of a warehouse opening balance, with the checks made on its data before a
 * visa. The traits tell the shared base window its captions and rights, and the frame supplies the
 * header record and its own input checks. PrevViza goes from the counterparty to the frame's
 * checks and then to completeness, stopping at the first failure.
 */
#include "uOperWare_FFF.h"

#include "OperRows.h"
#include "Rights.h"
#include "WareHeader.h"
#include "frOperWare_FFF.h"

#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

constexpr int kWareOpeningVisaRight = 22;

OperWindowTraits wareOpeningTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperWare_FFF");
    t.designCaption = QStringLiteral("Складская операция");
    t.newCaption = QStringLiteral("Создание складской операции");
    t.existingCaption = QStringLiteral("Складская операция №");
    t.editRight = Right::WarehouseOperations;
    // The visa right reaches the base window through the traits; PrevViza below tests only the
    // data.
    t.visaRight = kWareOpeningVisaRight;
    t.positionPrefix = QStringLiteral("qz26");
    t.hasMarkButton = true;
    return t;
}

} // namespace

TOperWare_FFF::TOperWare_FFF()
    : TOperWare_FFF(new TfOperWare_FFF)
{
}

TOperWare_FFF::TOperWare_FFF(TfOperWare_FFF* frame)
    : TOperEditorWindow(wareOpeningTraits(), frame, frame)
    , fOperWare1(frame)
{
    resize(760, 620);
}

void TOperWare_FFF::applyVisaState(bool hasVisa)
{
    if (hasVisa)
        btnVisa->hide();
}

// Answers false with amount 0 on each call, without reading the lines.
bool TOperWare_FFF::CheckAmount(double& amount)
{
    amount = 0;
    return false;
}

bool TOperWare_FFF::PrevViza(QString& message, QString& caption)
{
    caption = QStringLiteral("Визирование невозможно");
    message.clear();
    ClientDataSet& h = *fOperWare1->header();
    if (!ReprCounterpartyKnown(h)) {
        message = QStringLiteral("У представителя не выбран контрагент");
        fOperWare1->edReprName->setFocus();
        return false;
    }
    if (!fOperWare1->CheckAndConfirm())
        return false;
    if (!IsOperDataComplete(h)) {
        message = QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
        return false;
    }
    return true;
}

void TOperWare_FFF::visaClicked()
{
    // The frame's checks run once, inside PrevViza.
    visaThroughPrevViza();
}

} // namespace qrt::client
