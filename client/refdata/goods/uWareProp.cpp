/*
 * Hosts the goods card in a modal dialog and adds a button that generates the item's code.
 * EditWare checks the right, loads the card and returns the item's id through goodsId only when
 * the dialog succeeds.
 */
#include "uWareProp.h"

#include "ExecModal.h"
#include "Rights.h"
#include "WindowHost.h"
#include "frWareProp.h"
#include "uDM.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TWareProp::TWareProp(QWidget* owner)
    : TCardDialog(new TfWareProp, owner)
    , m_frame(static_cast<TfWareProp*>(card()))
{
    setObjectName(QStringLiteral("WareProp"));
    setWindowTitle(QStringLiteral("Товар"));
    btnBarCode = new QPushButton(QStringLiteral("Код"), this);
    // The button joins the row of OK when that button sits in a QDialogButtonBox. ActionRole keeps
    // a click from accepting or rejecting the dialog.
    if (auto* box = okButton()->parentWidget() ? qobject_cast<QDialogButtonBox*>(okButton()->parentWidget()) : nullptr)
        box->addButton(btnBarCode, QDialogButtonBox::ActionRole);
    btnBarCode->setVisible(!Switches().FIsSimple);
    connect(
        btnBarCode, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { m_frame->GenerateBarCode(); }); });
}

void TWareProp::Load(const QVariant& ctgId, const QVariant& goodsId, int business)
{
    m_frame->LoadWareProp(ctgId, goodsId, business);
    // The code is built from the item's id, which a new item does not have yet, so the button
    // works only for existing items.
    btnBarCode->setEnabled(!m_frame->isNew());
    setWindowTitle(m_frame->isNew() ? QStringLiteral("Новый товар")
                                    : QStringLiteral("Товар: ") + m_frame->record()->asString(u"Name"));
}

bool EditWare(const QVariant& ctgId, QVariant& goodsId, int business)
{
    DM().CheckRight(Right::RefData);
    TWareProp dlg(WindowHost::mainWindow());
    dlg.Load(ctgId, goodsId, business);
    if (!dlg.run())
        return false;
    goodsId = dlg.fWareProp()->recordId();
    return true;
}

} // namespace qrt::client
