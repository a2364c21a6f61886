/*
 * Shows the chosen counterparty group in a read-only field with a button that opens the picker.
 * Both ways of setting a group, SetGroupID and the button, end in setGroup, which keeps the id and
 * the shown name in step.
 */
#include "frCAGroupSelect.h"

#include "ActionGuard.h"
#include "ServerAccess.h"
#include "uCAGroupSelect.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

TfCAGroupSelect::TfCAGroupSelect(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Группа"), this));
    edGroup = new QLineEdit(this);
    edGroup->setReadOnly(true);
    row->addWidget(edGroup, 1);
    btnSelect = new QToolButton(this);
    btnSelect->setText(QStringLiteral("..."));
    row->addWidget(btnSelect);
    connect(btnSelect, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { selectClick(); }); });
}

void TfCAGroupSelect::SetGroupID(const QVariant& id)
{
    // Only the id is given here, so the name is fetched from the server on each call.
    setGroup(id, CallServer(QStringLiteral("CA_CAGroupGetProp"), {id}).toString());
}

void TfCAGroupSelect::setGroup(const QVariant& id, const QString& name)
{
    // A missing id is kept as -1, so the picker opened later starts from -1 and not from Null.
    m_id = isNullish(id) ? QVariant(-1) : id;
    edGroup->setText(name);
}

QString TfCAGroupSelect::GetGroupName() const
{
    return edGroup->text();
}

void TfCAGroupSelect::selectClick()
{
    // The picker works on copies, and the field changes only when it returns true.
    QVariant id = m_id;
    QString name = edGroup->text();
    if (SelectCAGroup(m_business, id, name, true, true, true, true))
        setGroup(id, name);
}

} // namespace qrt::client
