/*
 * Lets the user replace one object by another of the same kind and has the server carry it out.
 * ReLinkObj finds the server function for the kind, shows the dialog with the old object as the
 * initial choice and calls the function only when a different id was chosen. The choice lives in
 * m_sel, which start fills and the picker changes.
 */
#include "uReLink.h"

#include "OkCancelBox.h"
#include "ServerAccess.h"
#include "uUnivSelector.h"

#include "QrtValue.h"
#include "WindowHost.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

struct RelinkMember {
    int kind;
    const char* member;
};

// A kind without an entry cannot be relinked: ReLinkObj returns false before showing the dialog.
const RelinkMember kRelinkMembers[] = {
    {ObjAccount, "LNK_Acc"},
    {ObjWarehouse, "LNK_Warehouse"},
    {ObjReprInCA, "LNK_Repr"},
    {ObjManufact, "LNK_Manufact"},
    {ObjGoods, "LNK_Goods"},
};

} // namespace

QString ReLinkMember(int relinkKind)
{
    for (const RelinkMember& m : kRelinkMembers)
        if (m.kind == relinkKind)
            return QString::fromLatin1(m.member);
    return {};
}

TReLink::TReLink(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ReLink"));
    setWindowTitle(QStringLiteral("Переназначение"));
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    edNew = new QLineEdit(this);
    edNew->setReadOnly(true);
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Исправляемый объект"), this), 0, 0);
    fields->addWidget(Edit2, 0, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Новое значение"), this), 1, 0);
    fields->addWidget(edNew, 1, 1);
    fields->addWidget(BitBtn3, 1, 2);
    const OkCancelBox buttons = MakeOkCancelBox(this);
    btnOk = buttons.ok;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons.box);
    setMinimumWidth(420);
    connect(BitBtn3, &QPushButton::clicked, this, &TReLink::chooseNew);
}

void TReLink::start(const QVariant& objectId, const QString& objectName, int relinkKind)
{
    Edit2->setText(objectName);
    // The new value starts as the old object, so OK without a choice leaves the ids equal and
    // ReLinkObj returns false without a server call.
    edNew->setText(objectName);
    m_sel = TSelectedObj();
    m_sel.ObjID = objectId;
    m_sel.ObjName = objectName;
    m_sel.ObjType = quint8(relinkKind);
}

void TReLink::chooseNew()
{
    // The picker is held to the kind set by start, so start must run first; a cancelled pick
    // leaves the shown name as it was.
    if (SelectSysObjByRight(this, QVariant(), m_sel, 0, ObjKinds{ObjKind(m_sel.ObjType)}, 1))
        edNew->setText(m_sel.ObjName);
}

bool ReLinkObj(const QVariant& objectId, const QString& objectName, int relinkKind)
{
    const QString member = ReLinkMember(relinkKind);
    if (member.isEmpty())
        return false;
    TReLink dialog(WindowHost::mainWindow());
    dialog.start(objectId, objectName, relinkKind);
    if (dialog.run() != QDialog::Accepted)
        return false;
    const QVariant newId = dialog.selection().ObjID;
    if (isNullish(newId) || newId.toInt() == objectId.toInt())
        return false;
    // The id to be replaced goes first, the new one second.
    return CallServer(member, {objectId.toInt(), newId.toInt()}).toBool();
}

} // namespace qrt::client
