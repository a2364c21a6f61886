/*
 * Runs modal dialogs that pick one node of a group tree and hand back its id and name.
 * TGroupPickDialog wraps the tree it is given and ties OK to the selection; the two Select
 * functions load the tree, run the dialog and read the tree only after OK. A cancel therefore
 * leaves the caller's id and name as they were.
 */
#include "uCAGroupSelect.h"

#include "ActionGuard.h"
#include "frCAGroupList.h"
#include "frReprGroup.h"
#include "uMain.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

TGroupPickDialog::TGroupPickDialog(TGroupTreeFrame* tree, const QString& caption, QWidget* owner)
    : QDialog(owner)
    , m_tree(tree)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // The layout makes the dialog the tree's parent, so the dialog deletes it; callers pass a new
    // tree and do not free it.
    layout->addWidget(tree, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    tree->setChangeDelay(0);
    connect(tree, &TGroupTreeFrame::selectionChanged, this, [this] { selectionChanged(); });
    // Goes through the button, so a double click on a node that the current rule forbids does not
    // close the dialog.
    connect(tree->OrgTreeView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    resize(360, 440);
}

void TGroupPickDialog::setStorableOnly(bool on)
{
    m_storableOnly = on;
    // Applies the new rule at once to whatever is already selected.
    selectionChanged();
}

void TGroupPickDialog::selectionChanged()
{
    const TNodeObj* node = m_tree->selectedNode();
    // A business node is refused on its own flag, whatever its id; without the storable rule any
    // selected node enables OK.
    const bool storable = node && !node->isBusiness && node->id.toInt() >= TGroupTreeFrame::kNoGroup;
    btnOk->setEnabled(node && (!m_storableOnly || storable));
}

TCAGroupSelect::TCAGroupSelect(QWidget* owner)
    : TGroupPickDialog(new TfCAGroupList, QStringLiteral("Выбор категории"), owner)
    , fCAGroupList1(static_cast<TfCAGroupList*>(tree()))
{
}

bool SelectCAGroup(const QVariant& business, QVariant& groupId, QString& groupName, bool showFullList, bool showNoGroup,
    bool showNoCA, bool storableOnly)
{
    TCAGroupSelect dlg(TMainForm::instance());
    dlg.setStorableOnly(storableOnly);
    dlg.fCAGroupList1->LoadGroups(
        groupId, business, QVariant(), false, true, showFullList, showNoGroup, showNoCA, -1, true);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    groupId = dlg.fCAGroupList1->GetGroupID();
    groupName = dlg.fCAGroupList1->GetGroupName();
    return true;
}

// Any kind but 13 throws before the tree or dialog is created.
bool SelectObjGroup(quint8 kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int accFrameFlag)
{
    Q_UNUSED(accFrameFlag)
    if (kind != 13)
        throw UserError(QStringLiteral("Выбор групп этого вида пока недоступен"));
    auto* tree = new TfReprGroup;
    TGroupPickDialog dlg(tree, QStringLiteral("Выбор группы"), TMainForm::instance());
    // The integer flags count as set only when exactly 1; any other value, even 2, means off.
    tree->LoadGroups(nullptr, groupId, business, false, true, showFullList == 1, showNoGroup == 1, -1);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    groupId = tree->GetGroupID();
    groupName = tree->GetGroupName();
    return true;
}

} // namespace qrt::client
