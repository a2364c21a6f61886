/*
 * Runs a modal choice of an object group on whichever tree the catalogue registers for the kind.
 * InitGroupSelect makes and loads the tree, updateOk follows its selection, and SelectObjGroup
 * reads the id and name after OK.
 */
#include "uUnGroupSelect.h"

#include "ExecModal.h"
#include "GroupTree.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"

namespace qrt::client {

TUnGroupSelect::TUnGroupSelect(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор группы"), owner)
{
    // OK stays off until updateOk finds a group that may be chosen.
    setChoosable(false);
}

void TUnGroupSelect::InitGroupSelect(ObjKind kind, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, int extra)
{
    const GroupTreeKind* tree = Catalogue().groupTree(kind);
    // For a kind with no tree m_frame stays null, which is why the getters and updateOk test it.
    if (!tree)
        return;
    m_frame = tree->make(this);
    m_frame->setChangeDelay(0);
    setChooser(m_frame);
    // Connected before the load so that a selection made during it is seen; the updateOk() call
    // below covers a load that signals nothing.
    connect(m_frame, &TGroupTreeFrame::selectionChanged, this, &TUnGroupSelect::updateOk);
    tree->load(m_frame, group, business, readOnly, toolBarVisible, showFullList, showNoGroup, extra);
    updateOk();
}

// OK only on a group that may be chosen or on "Без группы": "Полный список"
// and business nodes are no group.
void TUnGroupSelect::updateOk()
{
    const TNodeObj* node = m_frame ? m_frame->selectedNode() : nullptr;
    setChoosable(node && !node->blocked && node->id.toInt() != kFullListNode);
}

int TUnGroupSelect::GetGroupID() const
{
    return m_frame ? m_frame->GetSelectedGroupID().toInt() : 0;
}

QString TUnGroupSelect::GetGroupName() const
{
    return m_frame ? m_frame->GetSelectedGroupName() : QString();
}

bool SelectObjGroup(ObjKind kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int extra)
{
    TUnGroupSelect dialog(WindowHost::mainWindow());
    // Only exactly 1 switches a node on; any other integer, 2 included, counts as off.
    dialog.InitGroupSelect(kind, groupId, business, false, true, showFullList == 1, showNoGroup == 1, extra);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    groupId = dialog.GetGroupID();
    groupName = dialog.GetGroupName();
    return true;
}

} // namespace qrt::client
