/*
 * Shows one goods category in a modal card dialog and hands its id back to the caller. EditWareCtg
 * checks the right before anything is built, loads the card, and changes the caller's id only when
 * the dialog reports success.
 */
#include "uWareCtgProp.h"

#include "Rights.h"
#include "ServerAccess.h"
#include "WindowHost.h"
#include "frWareCtgProp.h"
#include "uDM.h"

namespace qrt::client {

TWareCtgProp::TWareCtgProp(QWidget* owner)
    : TCardDialog(new TfWareCtgProp, owner)
    , m_frame(static_cast<TfWareCtgProp*>(card()))
{
    setObjectName(QStringLiteral("WareCtgProp"));
    setWindowTitle(QStringLiteral("Категория"));
}

void TWareCtgProp::Load(const QVariant& ctgId, int business, const QVariant& parent)
{
    m_frame->LoadWareCtgProp(ctgId, business, parent);
    if (m_frame->isNew())
        setWindowTitle(QStringLiteral("Новая категория товаров - бизнес \"") + Server().businessName(business) + u'"');
    else
        setWindowTitle(QStringLiteral("Категория товаров: ") + m_frame->record()->asString(u"Name")
            + QStringLiteral(" (") + m_frame->recordId().toString() + u')');
}

bool EditWareCtg(QVariant& ctgId, int business, const QVariant& parent)
{
    DM().CheckRight(Right::RefData);
    TWareCtgProp dlg(WindowHost::mainWindow());
    dlg.Load(ctgId, business, parent);
    if (!dlg.run())
        return false;
    ctgId = dlg.fWareCtgProp()->recordId();
    return true;
}

} // namespace qrt::client
