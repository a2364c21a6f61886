/*
 * Sends group operations to one of two families of server members, chosen by the group kind. The
 * counterparty members take neither the object kind nor the parent, so a parent given for them has
 * no effect. An answer of -1 to an add, edit or delete becomes a UserError. Creating and renaming
 * check the name before they write, and the two interactive deletes check the right and ask the
 * user before the shared delete.
 */
#include "GroupMembers.h"

#include "DialogService.h"
#include "GroupTree.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "uDM.h"

namespace qrt::client {

namespace {

const QString kDuplicate = QStringLiteral("Группа с таким название уже существует");

// The enum's number is what the server receives. Counterparty's -1 does not get here, because the
// callers branch on that kind first.
int objId(GroupObj kind)
{
    return int(kind);
}

} // namespace

bool GroupNameFree(GroupObj kind, int business, const QString& name, const QVariant& ownId, int parent)
{
    // A Null own id, meaning a new group, goes to this member as -1; the other member gets the
    // Null as it is.
    if (kind == GroupObj::Counterparty)
        return CallServer(QStringLiteral("UN_Check_CAGroup"), {business, name, ownId.isNull() ? QVariant(-1) : ownId})
                   .toInt()
            != -1;
    return CallServer(QStringLiteral("xxx_Group_Check_v2"), {objId(kind), business, name, ownId, parent}).toInt() != -1;
}

int GroupAdd(GroupObj kind, int business, const QString& name, bool showInRoot, int parent)
{
    const int id = kind == GroupObj::Counterparty
        ? CallServer(QStringLiteral("CAGroup_Add"), {business, name, showInRoot}).toInt()
        : CallServer(QStringLiteral("xxx_Group_Add_v2"), {objId(kind), business, name, showInRoot, parent}).toInt();
    if (id == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении"));
    return id;
}

void GroupEdit(GroupObj kind, int group, const QString& name, bool showInRoot, int parent)
{
    const int result = kind == GroupObj::Counterparty
        ? CallServer(QStringLiteral("CAGroup_Edit"), {group, name, showInRoot}).toInt()
        : CallServer(QStringLiteral("xxx_Group_Edit_v2"), {objId(kind), group, name, showInRoot, parent}).toInt();
    if (result == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении"));
}

void GroupDelete(GroupObj kind, int group)
{
    const int result = kind == GroupObj::Counterparty
        ? CallServer(QStringLiteral("CAGroup_Del"), {group}).toInt()
        : CallServer(QStringLiteral("xxx_Group_Del_v2"), {objId(kind), group}).toInt();
    if (result == -1)
        throw UserError(QStringLiteral("Ошибка при удалении"));
}

bool SetObjGroup(GroupObj kind, const QVariant& objectId, const QVariant& group)
{
    // Null and the "no group" node mean the same. Other special nodes are refused here, before any
    // server call.
    const bool none = group.isNull() || group.toInt() == kNoGroupNode;
    if (!none && !IsGroupId(group))
        throw UserError(QStringLiteral("Выбранный узел не является группой"));
    if (kind == GroupObj::Counterparty)
        return CallServer(QStringLiteral("ContrAgentSetGrp"), {objectId, none ? QVariant() : QVariant(group.toInt())})
                   .toInt()
            == 1;
    const QVariant sent = none ? QVariant(kNoGroupNode) : QVariant(group.toInt());
    // An answer other than 1 is returned as false, not thrown.
    return CallServer(QStringLiteral("xxx_SetGrp"), {objId(kind), objectId, sent}).toInt() == 1;
}

int CreateGroup(GroupObj kind, int business, const QString& name, bool showInRoot, int parent)
{
    // The Null own id exempts no group from the check. A taken name throws before anything is
    // added.
    if (!GroupNameFree(kind, business, name, QVariant(), parent))
        throw UserError(kDuplicate);
    return GroupAdd(kind, business, name, showInRoot, parent);
}

void RenameGroup(GroupObj kind, int business, int group, const QString& name, bool showInRoot, int parent)
{
    // Passing the group's own id lets it keep its name while the parent or the root flag changes;
    // without it the group would clash with itself.
    if (!GroupNameFree(kind, business, name, group, parent))
        throw UserError(kDuplicate);
    GroupEdit(kind, group, name, showInRoot, parent);
}

QString AccGroupName(const QVariant& business, const QVariant& group)
{
    // Null, 0 and the negative special ids are answered without a query.
    if (group.isNull() || group.toInt() <= 0)
        return {};
    ClientDataSet groups;
    groups.setSource(ServerProviders());
    groups.setProviderName(QStringLiteral("dsAccGroup"));
    groups.setParam(u"@id_business", business);
    groups.open();
    // locate moves to the matching row, so the name is read from the group just found.
    return groups.locate(QStringLiteral("id_Group"), group) ? groups.asString(u"Name") : QString();
}

namespace {

bool askAndDeleteGroup(GroupObj kind, const TNodeObj& node, QWidget* parent)
{
    // Declining returns false with no server call. A refusal by the server leaves as the exception
    // from GroupDelete, so true means the group is gone.
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Удалить группу \"%1\"?").arg(node.name), false, QMessageBox::Warning, parent))
        return false;
    GroupDelete(kind, node.id.toInt());
    return true;
}

} // namespace

bool DeleteGroupAsked(GroupObj kind, const TNodeObj& node, bool hasChildren, QWidget* parent)
{
    // The right and the emptiness are settled before the question, so the user is not asked to
    // confirm a delete that would then be refused. The count comes from the tree node as loaded,
    // and the caller tells about sub-groups.
    DM().CheckRight(Right::RefData);
    if (node.count > 0 || hasChildren)
        throw UserError(QStringLiteral("Группа не пуста, удаление невозможно"));
    return askAndDeleteGroup(kind, node, parent);
}

bool DeleteGroupConfirmed(GroupObj kind, const TNodeObj& node, QWidget* parent)
{
    DM().CheckRight(Right::RefData);
    return askAndDeleteGroup(kind, node, parent);
}

} // namespace qrt::client
