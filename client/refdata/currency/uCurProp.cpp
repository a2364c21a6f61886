/*
 * Runs the currency card in a modal dialog. EditCurrency loads the card, runs it and returns the
 * saved id, leaving currencyId untouched on cancel.
 */
#include "uCurProp.h"

#include "WindowHost.h"
#include "frCurProp.h"

#include <QLineEdit>

namespace qrt::client {

TCurProp::TCurProp(QWidget* owner)
    : TCardDialog(new TfCurProp, owner)
    , m_frame(static_cast<TfCurProp*>(card()))
{
    setObjectName(QStringLiteral("CurProp"));
    setWindowTitle(QStringLiteral("Валюта"));
}

void TCurProp::Load(const QVariant& currencyId, const QVariant& business)
{
    m_frame->LoadCurProp(currencyId, business);
    // Follows LoadCurProp, because isNew() and GetCurPropName() read the loaded record.
    setWindowTitle(
        m_frame->isNew() ? QStringLiteral("Новая валюта") : QStringLiteral("Валюта - ") + m_frame->GetCurPropName());
    m_frame->edName->setFocus();
}

bool EditCurrency(QVariant& currencyId, const QVariant& business)
{
    TCurProp dlg(WindowHost::mainWindow());
    dlg.Load(currencyId, business);
    if (!dlg.run())
        return false;
    currencyId = dlg.fCurProp()->recordId();
    return true;
}

} // namespace qrt::client
