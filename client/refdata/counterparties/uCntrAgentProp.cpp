/*
 * Runs the counterparty card in a modal dialog and returns the outcome through the caller's
 * variables. EditContrAgent checks the right, loads the card by id, seeds a new record with
 * business, ownership and group, and copies id and business back after run() succeeds. The window
 * placement is read in the constructor and stored in the destructor under one registry key.
 */
#include "uCntrAgentProp.h"

#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WindowHost.h"
#include "frCAGroupSelect.h"
#include "frCntrAgentProp.h"
#include "uDM.h"

#include <QApplication>
#include <QLineEdit>

namespace qrt::client {

TCntrAgentProp::TCntrAgentProp(QWidget* owner)
    : TCardDialog(new TfCntrAgentProp, owner)
    , m_frame(static_cast<TfCntrAgentProp*>(card()))
{
    setObjectName(QStringLiteral("CntrAgentProp"));
    resize(520, 440);
    // The key is built from objectName(), so the name must be set before this call and stay
    // unchanged until the destructor.
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

TCntrAgentProp::~TCntrAgentProp()
{
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

void TCntrAgentProp::Load(int id)
{
    m_frame->LoadCA(id);
    setWindowTitle(id == -1 ? QStringLiteral("Новый контрагент")
                            : QStringLiteral("%1, код %2").arg(m_frame->record()->asString(u"Name")).arg(id));
}

bool EditContrAgent(int& id, int& business, bool isOwn, const QVariant& group)
{
    DM().CheckRight(Right::RefData);
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : WindowHost::mainWindow();
    TCntrAgentProp dlg(owner);
    dlg.Load(id);
    TfCntrAgentProp* card = dlg.fCntrAgentProp();
    if (id == -1) {
        card->setNewBusiness(business);
        dlg.setWindowTitle(dlg.windowTitle() + QStringLiteral(" - бизнес \"%1\"").arg(Server().businessName(business)));
        ClientDataSet& r = *card->record();
        r.edit();
        r.setValue(u"isOwn", isOwn);
        r.post();
        card->fCAGroupSelect1->SetBusiness(business);
        card->fCAGroupSelect1->SetGroupID(group);
    }
    card->edName->setFocus();
    // Remembered before id is overwritten below: a new card reports its business itself, an
    // existing one through id_business of its record.
    const bool wasNew = id == -1;
    if (!dlg.run())
        return false;
    id = card->recordId().toInt();
    business = wasNew ? card->business() : int(card->record()->asInteger(u"id_business"));
    return true;
}

} // namespace qrt::client
