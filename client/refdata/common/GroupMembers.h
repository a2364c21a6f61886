#pragma once

// The server's group family (xxx_Group_* and xxx_SetGrp) for the four group
// kinds, and the counterparty groups' own members (UN_Check_CAGroup,
// CAGroup_*, ContrAgentSetGrp). "No group" travels as -1 (Null to
// ContrAgentSetGrp); other special node ids never reach the server.

#include <QString>
#include <QVariant>

class QWidget;

namespace qrt::client {

struct TNodeObj;

// ObjID of the group family; counterparty groups have members of their own.
enum class GroupObj { Counterparty = -1, Account = 0, Representative = 1, Manufact = 2, Warehouse = 3 };

// True when no other group of the business (under the parent) has the name.
bool GroupNameFree(GroupObj kind, int business, const QString& name, const QVariant& ownId, int parent = -1);
// Adds a group; "Ошибка при сохранении" when the server answers -1.
int GroupAdd(GroupObj kind, int business, const QString& name, bool showInRoot, int parent = -1);
void GroupEdit(GroupObj kind, int group, const QString& name, bool showInRoot, int parent = -1);
// "Ошибка при удалении" when the server answers -1.
void GroupDelete(GroupObj kind, int group);
// Moves an object into a group: a stored group, or -1 (also for Null) for
// none; any other special id is refused. True when the server answered 1.
bool SetObjGroup(GroupObj kind, const QVariant& objectId, const QVariant& group);
// The name check, then the add ("Создать" of the group trees); the new id.
int CreateGroup(GroupObj kind, int business, const QString& name, bool showInRoot, int parent = -1);
// The name check excluding the group itself, then the change.
void RenameGroup(GroupObj kind, int business, int group, const QString& name, bool showInRoot, int parent = -1);

// The name of an account group of the business; empty for none or an unknown one.
QString AccGroupName(const QVariant& business, const QVariant& group);

// Right 10, a group with members refused, "Удалить группу ..." asked, then
// the delete; true when the group was deleted.
bool DeleteGroupAsked(GroupObj kind, const TNodeObj& node, bool hasChildren, QWidget* parent);
// Right 10, "Удалить группу ..." asked, then the delete, whose refusal (a
// group with members or sub-groups) the server words; true when deleted.
bool DeleteGroupConfirmed(GroupObj kind, const TNodeObj& node, QWidget* parent);

} // namespace qrt::client
