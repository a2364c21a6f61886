/*
 * Shows the member tree in a modal dialog and returns the ids and kind of the member picked. The
 * same test, FltPropChoosable, enables OK on each change of selection and checks the final choice.
 * The tree is filled by Init after the dialog is constructed and before it runs.
 */
#include "uFltPropSelector.h"

#include "ExecModal.h"
#include "frUFTree.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

using namespace filter;

bool FltPropChoosable(const TUFDBObj* member, const FltPropKinds& kinds)
{
    if (!member)
        return false;
    // Relations depend on the objects flag alone; details and external parameters are refused even
    // when it is set.
    if (member->IsObject())
        return kinds.objects && !member->GetIsDetail() && !member->GetIsExtParam();
    if (member->GetIsDetail())
        return false;
    switch (member->Kind) {
    case KindInt:
    case KindFloat:
        return kinds.numbers;
    case KindDate:
        return kinds.dates;
    case KindStr:
        return kinds.texts;
    // Any other kind is refused, whatever flags are set.
    default:
        return false;
    }
}

TFltPropSelector::TFltPropSelector(FltPropKinds kinds, QWidget* owner)
    : QDialog(owner)
    , m_kinds(kinds)
{
    setObjectName(QStringLiteral("FltPropSelector"));
    setWindowTitle(QStringLiteral("Выбор свойства"));
    resize(360, 440);
    auto* layout = new QVBoxLayout(this);
    UFTree1 = new TUFTree(this);
    layout->addWidget(UFTree1, 1);
    auto* box = new QDialogButtonBox(this);
    btnOk = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnClose = box->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    // Nothing is selected yet; updateOk enables the button once a suitable member becomes current.
    btnOk->setEnabled(false);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (btnOk->isEnabled())
            accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(UFTree1, &TUFTree::memberChanged, this, &TFltPropSelector::updateOk);
}

void TFltPropSelector::updateOk()
{
    btnOk->setEnabled(FltPropChoosable(UFTree1->selectedMember(), m_kinds));
}

bool SelectFltProp(FltServer& server, int modelId, const QVariant& userId, FltPropKinds kinds, QWidget* owner,
    const QVariant& business, FltPropChoice& choice)
{
    TFltPropSelector dialog(kinds, owner);
    dialog.UFTree1->Init(server, modelId, business, userId);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // The member belongs to the dialog's own tree and dies with it, so its ids are copied out
    // rather than the pointer. On cancel or an unsuitable member, choice stays as the caller left
    // it.
    const TUFDBObj* member = dialog.UFTree1->selectedMember();
    if (!FltPropChoosable(member, kinds))
        return false;
    choice = {member->GetRelID(), member->GetObjID(), member->GetPropID(), member->Kind};
    return true;
}

} // namespace qrt::client
