/*
 * Hosts the offset frame in the shared editor window and supplies the checks that run before a
 * visa. The visa click leads to PrevViza, which needs a valid frame and a complete record; the
 * account balance plays no part in it.
 */
#include "uOperOffset.h"

#include "MoneyAdvMenu.h"
#include "OperRows.h"
#include "Rights.h"
#include "frOperOffset.h"

namespace qrt::client {

namespace {

constexpr int kOffsetVisaRight = 19;

OperWindowTraits offsetTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperOffset");
    t.designCaption = QStringLiteral("Взаимозачет");
    t.newCaption = QStringLiteral("Создание взаимозачетной операции");
    t.existingCaption = QStringLiteral("Взаимозачетная операция №");
    t.editRight = Right::OffsetOperations;
    t.visaRight = kOffsetVisaRight;
    t.positionPrefix = QStringLiteral("qz267");
    return t;
}

} // namespace

TOperOffset::TOperOffset()
    : TOperOffset(new TfOperOffset)
{
}

TOperOffset::TOperOffset(TfOperOffset* frame)
    : TOperEditorWindow(offsetTraits(), frame, frame)
    , fOperOffset1(frame)
{
    resize(640, 680);
}

// The frame's check comes first, and its failure returns with an empty message. Incomplete data is
// the one refusal that comes back with a text for the caller to show.
bool TOperOffset::PrevViza(QString& message, QString& caption)
{
    message.clear();
    caption = QStringLiteral("Визирование невозможно");
    if (!fOperOffset1->CheckAndConfirm())
        return false;
    if (!IsOperDataComplete(*fOperOffset1->header())) {
        message = QStringLiteral("Данные по операции введены не полностью.\r\nВизирование невозможно");
        return false;
    }
    return true;
}

void TOperOffset::visaClicked()
{
    visaThroughPrevViza();
}

// Can run again on the same window: buttons that already exist are kept, so the row doesn't get
// duplicates.
void TOperOffset::initializeMore()
{
    // The menu right of the kind is its visa right.
    if (!sbDocForm)
        sbDocForm = AddOperPrintButton(*this, buttonRow(), {{QString(), QStringLiteral("ShowDocActCL")}});
    if (!btnAdvMenu)
        btnAdvMenu = AddMoneyAdvMenu(*this, buttonRow(), kOffsetVisaRight, true);
}

} // namespace qrt::client
