/*
 * Asks for the name, parent and first-level flag of an account group in a modal dialog.
 * InputAccGroup fills the dialog from its arguments, runs it and copies the answers back on OK.
 * The parent is held as an id in m_parent, with its name shown in a read-only edit, so the two are
 * changed together.
 */
#include "uInputQuery_AccGrp.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "GroupMembers.h"
#include "OkCancelBox.h"
#include "uDM.h"
#include "uUnGroupSelect.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TAccGrp::TAccGrp(int excludedGroup, int business, QWidget* owner)
    : QDialog(owner)
    , m_excluded(excludedGroup)
    , m_business(business)
{
    edName = new QLineEdit(this);
    edParent = new QLineEdit(this);
    edParent->setReadOnly(true);
    btnParent = new QPushButton(QStringLiteral("..."), this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    // OK goes through okClick and not straight to accept, so the name is checked before the dialog
    // can close.
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { okClick(); });
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(edParent, 1);
    parentRow->addWidget(btnParent);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Название"), edName);
    layout->addRow(QStringLiteral("Родительская группа"), parentRow);
    layout->addRow(cbShowInRoot);
    layout->addRow(buttons.box);
    connect(btnParent, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickParent(); }); });
}

void TAccGrp::setParentGroup(const QVariant& parent)
{
    m_parent = parent;
    edParent->setText(AccGroupName(m_business, parent));
}

// A null parent is passed to the picker as -1. Passing m_excluded keeps a group from being placed
// under itself or its own subtree, which would make a loop in the tree. On cancel both the id and
// the shown name stay.
void TAccGrp::pickParent()
{
    QVariant group = m_parent.isNull() ? QVariant(-1) : m_parent;
    QString name;
    if (!SelectObjGroup(ObjKind::AccountGroup, m_business, group, name, 0, 1, m_excluded))
        return;
    m_parent = group;
    edParent->setText(name);
}

void TAccGrp::okClick()
{
    if (edName->text().isEmpty()) {
        DialogService::error(QString(), QStringLiteral("Не введено название"), this);
        edName->setFocus();
        return;
    }
    accept();
}

// The reference arguments are both input and output; after a cancel they are unchanged, so the
// caller can rely on its old values.
bool InputAccGroup(
    int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot, QVariant& parent)
{
    TAccGrp dialog(excludedGroup, business);
    dialog.setWindowTitle(caption);
    dialog.edName->setText(name);
    dialog.cbShowInRoot->setChecked(showInRoot);
    dialog.setParentGroup(parent);
    dialog.edName->setFocus();
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    name = dialog.edName->text();
    showInRoot = dialog.cbShowInRoot->isChecked();
    const QVariant chosen = dialog.parentGroup();
    // Folds every form of "no parent" into -1: parent 7 gives 7, while null, 0 and -1 all give -1.
    parent = !chosen.isNull() && chosen.toInt() > 0 ? chosen.toInt() : -1;
    return true;
}

} // namespace qrt::client
