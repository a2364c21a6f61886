/*
 * Lets the user choose a row of a budget tree, or answer that no item is wanted. SelectBJTreeItem
 * builds the dialog, opens the budget in the tree frame and turns the outcome into position and
 * name. There are three outcomes: OK, cancel, and detach, which closes like a cancel but leaves a
 * flag behind.
 */
#include "uBJTreeSel.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "frBJTree.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TBJTreeSel::TBJTreeSel(QWidget* parent, bool itemMode)
    : QDialog(parent)
    , m_itemMode(itemMode)
{
    setObjectName(QStringLiteral("BJTreeSel"));
    setWindowTitle(QStringLiteral("Выбор группы"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(640, 480);
    fBJTree1 = new TfBJTree(this);
    sbDetach = new QPushButton(QStringLiteral("Отцепить"), this);
    sbDetach->setObjectName(QStringLiteral("sbDetach"));
    // Keeps Enter from pressing this button, which would otherwise detach the item by accident.
    sbDetach->setAutoDefault(false);
    connect(sbDetach, &QPushButton::clicked, this, [this] { DetachClick(); });
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { OkClick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(sbDetach);
    bottom->addStretch(1);
    bottom->addWidget(buttons.box);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fBJTree1, 1);
    layout->addLayout(bottom);
}

void TBJTreeSel::OkClick()
{
    if (m_itemMode && fBJTree1->GetRowKind() != BJItem) {
        DialogService::error(QString(), QStringLiteral("Не выбрана статья"), this);
        return;
    }
    accept();
}

void TBJTreeSel::DetachClick()
{
    // Detaching ends with the same result code as a cancel, so this flag is the one thing that
    // tells them apart.
    m_detached = true;
    reject();
}

bool SelectBJTreeItem(
    QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach, int mode)
{
    // Every mode other than 0 counts as choosing an item, not just 10.
    const bool itemMode = mode != kBJChooseSection;
    TBJTreeSel dlg(QApplication::activeWindow(), itemMode);
    dlg.sbDetach->setVisible(offerDetach);
    for (BJTreeColumn c : {BJSPay, BJSOff, BJTrez})
        dlg.fBJTree1->setColumnVisible(c, false);
    dlg.fBJTree1->OpenBudget(position, mode, budget, false, side, business);
    const int result = ExecModal(dlg);
    // Tested before the result code, because a detached dialog was rejected and would otherwise be
    // taken for a cancel.
    if (dlg.detached()) {
        position = QVariant();
        name.clear();
        return true;
    }
    if (result != QDialog::Accepted)
        return false;
    if (itemMode)
        position = dlg.fBJTree1->GetItemKey();
    else
        position = dlg.fBJTree1->GetSectionKey();
    name = dlg.fBJTree1->GetRowName();
    return true;
}

} // namespace qrt::client
