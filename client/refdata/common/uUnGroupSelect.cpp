#include "uUnGroupSelect.h"

#include "WindowHost.h"
#include "frAccGroup.h"
#include "frMNGroup.h"
#include "frReprGroup.h"
#include "frWHGroup.h"

#include <QHash>

namespace qrt::client {

namespace {

struct KindEntry {
    TUnGroupSelect::FrameFactory make;
    TUnGroupSelect::FrameLoader load;
};

template <class Tree> KindEntry objGroupKind()
{
    return {[](QWidget* parent) { return new Tree(parent); },
        [](TGroupTreeFrame* frame, const QVariant& group, const QVariant& business, bool readOnly, bool toolBar,
            bool fullList, bool noGroup, int) {
            static_cast<Tree*>(frame)->LoadGroupTree(nullptr, group, business, readOnly, toolBar, fullList, noGroup);
        }};
}

QHash<int, KindEntry>& kinds()
{
    static QHash<int, KindEntry> table = [] {
        QHash<int, KindEntry> t;
        t.insert(TUnGroupSelect::WarehouseGroups, objGroupKind<TfWHGroup>());
        t.insert(TUnGroupSelect::ManufactGroups, objGroupKind<TfMNGroup>());
        t.insert(TUnGroupSelect::ReprGroups,
            {[](QWidget* parent) { return new TfReprGroup(parent); },
                [](TGroupTreeFrame* frame, const QVariant& group, const QVariant& business, bool, bool toolBar,
                    bool fullList, bool noGroup, int) {
                    static_cast<TfReprGroup*>(frame)->LoadGroups(
                        nullptr, group, business, false, toolBar, fullList, noGroup, -1);
                }});
        t.insert(TUnGroupSelect::AccountGroups,
            {[](QWidget* parent) { return new TfAccGroup(parent); },
                [](TGroupTreeFrame* frame, const QVariant& group, const QVariant& business, bool readOnly, bool toolBar,
                    bool fullList, bool noGroup, int excluded) {
                    static_cast<TfAccGroup*>(frame)->LoadGroupTree(
                        nullptr, group, business, readOnly, toolBar, fullList, noGroup, -1, excluded);
                }});
        return t;
    }();
    return table;
}

} // namespace

void TUnGroupSelect::registerKind(int kind, FrameFactory make, FrameLoader load)
{
    kinds().insert(kind, {std::move(make), std::move(load)});
}

TUnGroupSelect::TUnGroupSelect(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор группы"), owner)
{
    setChoosable(false);
}

void TUnGroupSelect::InitGroupSelect(int kind, const QVariant& group, const QVariant& business, bool readOnly,
    bool toolBarVisible, bool showFullList, bool showNoGroup, int extra)
{
    const auto entry = kinds().constFind(kind);
    if (entry == kinds().constEnd())
        return;
    m_kind = kind;
    m_frame = entry->make(this);
    m_frame->setChangeDelay(0);
    setChooser(m_frame);
    connect(m_frame, &TGroupTreeFrame::selectionChanged, this, &TUnGroupSelect::updateOk);
    entry->load(m_frame, group, business, readOnly, toolBarVisible, showFullList, showNoGroup, extra);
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

bool SelectObjGroup(int kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int extra)
{
    TUnGroupSelect dialog(WindowHost::mainWindow());
    dialog.InitGroupSelect(kind, groupId, business, false, true, showFullList == 1, showNoGroup == 1, extra);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    groupId = dialog.GetGroupID();
    groupName = dialog.GetGroupName();
    return true;
}

} // namespace qrt::client
