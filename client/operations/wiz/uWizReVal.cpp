#include "uWizReVal.h"

#include "ActionGuard.h"
#include "UserError.h"
#include "WindowMessages.h"
#include "frWizReVal.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

TWizReVal::TWizReVal(QObject* notify)
    : TWizardWindow(QStringLiteral("TWizReVal"), QStringLiteral("Переоценка"))
    , m_notify(notify)
{
    fWizReVal1 = new TfWizReVal(this);
    content()->addWidget(fWizReVal1);
}

bool TWizReVal::runOk()
{
    if (!fWizReVal1->CheckReVal() || !fWizReVal1->CreateReValOpers())
        return false;
    if (m_notify)
        QCoreApplication::postEvent(
            m_notify.data(), new WindowMessageEvent(WM_OPERCHANGED, fWizReVal1->createdId(), 0));
    return true;
}

TWizReVal* ShowReValWizard(QObject* notify, const QVariant& warehouse, int goods)
{
    auto window = std::make_unique<TWizReVal>(notify);
    try {
        window->fWizReVal1->InitReVal(warehouse, goods);
    } catch (const std::exception& e) {
        throw UserError(ActionGuard::errorText(e));
    }
    window->show();
    return window.release();
}

} // namespace qrt::client
