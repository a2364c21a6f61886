/*
 * Lets the user pick one counterparty group from a tree in a modal dialog. SelectCAGroup sets the
 * storable rule, loads the tree on the given group and runs the dialog, while each selection
 * change decides anew whether OK is available.
 */
#include "uCAGroupSelect.h"

#include "WindowHost.h"
#include "frCAGroupList.h"

#include <QTreeWidget>

namespace qrt::client {

TCAGroupSelect::TCAGroupSelect(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор категории"), owner)
{
    fCAGroupList1 = new TfCAGroupList(this);
    fCAGroupList1->setChangeDelay(0);
    setChooser(fCAGroupList1);
    setChoosable(false);
    connect(fCAGroupList1, &TfCAGroupList::selectionChanged, this, &TCAGroupSelect::selectionChanged);
    connect(fCAGroupList1->tree(), &QTreeWidget::itemDoubleClicked, this, &TPickerDialog::choose);
    resize(360, 440);
}

void TCAGroupSelect::setStorableOnly(bool on)
{
    m_storableOnly = on;
    // A change of the rule brings no selection signal, so the current node is judged again here.
    selectionChanged();
}

void TCAGroupSelect::selectionChanged()
{
    const TNodeObj* node = fCAGroupList1->selectedNode();
    // A business node, with id -2, falls below kNoGroupNode and so does not count as storable.
    const bool storable = node && node->id.toInt() >= kNoGroupNode;
    setChoosable(fCAGroupList1->nodeSelected() && (!m_storableOnly || storable));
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
