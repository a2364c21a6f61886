#include "uCAGroupSelect.h"

#include "ExecModal.h"
#include "WindowHost.h"
#include "frCAGroupList.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

TCAGroupSelect::TCAGroupSelect(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Выбор категории"));
    fCAGroupList1 = new TfCAGroupList(this);
    fCAGroupList1->setChangeDelay(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fCAGroupList1, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fCAGroupList1, &TfCAGroupList::selectionChanged, this, &TCAGroupSelect::selectionChanged);
    connect(fCAGroupList1->tree(), &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    resize(360, 440);
}

void TCAGroupSelect::setStorableOnly(bool on)
{
    m_storableOnly = on;
    selectionChanged();
}

void TCAGroupSelect::selectionChanged()
{
    const TNodeObj* node = fCAGroupList1->selectedNode();
    const bool storable = node && node->id.toInt() >= kNoGroupNode;
    btnOk->setEnabled(fCAGroupList1->nodeSelected() && (!m_storableOnly || storable));
}

bool SelectCAGroup(const QVariant& business, QVariant& groupId, QString& groupName, bool showFullList, bool showNoGroup,
    bool showNoCA, bool storableOnly)
{
    TCAGroupSelect dlg(WindowHost::mainWindow());
    dlg.setStorableOnly(storableOnly);
    dlg.fCAGroupList1->LoadGroups(
        groupId, business, QVariant(), false, true, showFullList, showNoGroup, showNoCA, -1, true);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    groupId = dlg.fCAGroupList1->GetGroupID();
    groupName = dlg.fCAGroupList1->GetGroupName();
    return true;
}

} // namespace qrt::client
