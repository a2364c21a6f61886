/*
 * Runs the representative card in a modal dialog and returns the saved id and counterparty to the
 * caller. EditRepr checks the right, loads the card, gives a new one its owner and reads the
 * results after run() succeeds; on cancel the caller's variables stay untouched.
 */
#include "uReprProp.h"

#include "RegistrySettings.h"
#include "Rights.h"
#include "WindowHost.h"
#include "frReprProp.h"
#include "uDM.h"

#include <QApplication>
#include <QLineEdit>

namespace qrt::client {

TReprProp::TReprProp(QWidget* owner)
    : TCardDialog(new TfReprProp, owner)
    , m_frame(static_cast<TfReprProp*>(card()))
{
    setObjectName(QStringLiteral("ReprProp"));
    setWindowTitle(QStringLiteral("Представитель"));
    resize(560, 520);
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

TReprProp::~TReprProp()
{
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

void TReprProp::Load(const QVariant& id)
{
    m_frame->LoadRepr(id);
    // Set after LoadRepr, because isNew() and title() describe the loaded record.
    setWindowTitle(m_frame->isNew() ? QStringLiteral("Новый представитель")
                                    : QStringLiteral("%1, код %2").arg(m_frame->title()).arg(id.toInt()));
}

bool EditRepr(QVariant& id, QVariant& contrAgent, const QVariant& business)
{
    DM().CheckRight(Right::RefData);
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : WindowHost::mainWindow();
    TReprProp dlg(owner);
    dlg.Load(id);
    TfReprProp* card = dlg.fReprProp();
    // For an existing representative the passed counterparty and business are not used; after a
    // save contrAgent receives the one held by the card.
    if (card->isNew())
        card->setNewOwner(contrAgent, business);
    card->edName->setFocus();
    if (!dlg.run())
        return false;
    id = card->recordId();
    contrAgent = card->contrAgent();
    return true;
}

} // namespace qrt::client
