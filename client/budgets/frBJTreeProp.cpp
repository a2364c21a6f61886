/*
 * Edits one budget section's parent and name, either for a new section (key -1) or a stored one. A
 * caller first runs open, which fills the fields and the keys behind them; caption and save then
 * rely on that state. The parent is changed only through the picker, which replaces its key and
 * shown name together. Save checks the name, asks about changes to a stored section, writes on the
 * server and returns true only when the write went through.
 */
#include "frBJTreeProp.h"

#include "ActionGuard.h"
#include "ChangeLog.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

TfBJTreeProp::TfBJTreeProp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBJTreeProp"));
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setReadOnly(true);
    btParent = new QToolButton(this);
    btParent->setObjectName(QStringLiteral("btParent"));
    btParent->setText(QStringLiteral("..."));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(edParent, 1);
    parentRow->addWidget(btParent);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    form->addRow(QStringLiteral("Название"), edName);
    connect(btParent, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseParent(); }); });
}

void TfBJTreeProp::open(int sectionId, int budgetId, const QVariant& parentId, bool side, int businessId)
{
    section = sectionId;
    business = businessId;
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBJTProp"));
    ds.setParam(u"@id_BJ_Tree", sectionId);
    ds.open();
    // For a new section the budget, parent and side come from the arguments, as there is no row to
    // read them from.
    if (sectionId == -1 || ds.isEmpty()) {
        budget = budgetId;
        pid = parentId;
        isDeb = side;
        edParent->clear();
        if (!isNullish(parentId)) {
            // The parent's key goes in first and the server call fills the empty places; the name
            // is read back from index 2.
            QVariantList args{parentId.toInt(), QVariant(), QVariant(), QVariant()};
            Server().callArgs(QStringLiteral("BJ_TreeGetProp"), args);
            edParent->setText(args.value(2).toString());
        }
        return;
    }
    budget = ds.value(u"id_BJ_Obj").toInt();
    // Every nullish parent is kept as an empty QVariant, so a top-level section has one form in
    // the later calls.
    pid = isNullish(ds.value(u"PID")) ? QVariant() : ds.value(u"PID");
    isDeb = ds.value(u"isDeb").toBool();
    storedName = ds.value(u"Name").toString();
    edName->setText(storedName);
    edParent->setText(ds.value(u"PName").toString());
}

QString TfBJTreeProp::caption() const
{
    const QString side = isDeb ? QStringLiteral(", доходы") : QStringLiteral(", расходы");
    if (section == -1)
        return QStringLiteral("Новый раздел бюджета") + side;
    return QStringLiteral("Раздел бюджета: ") + storedName + QStringLiteral(" (") + QString::number(section) + u')'
        + side;
}

void TfBJTreeProp::chooseParent()
{
    QVariant position = pid;
    QString name;
    if (!Catalogue().services.selectBudgetItem)
        throw UserError(QStringLiteral("Выбор раздела бюджета недоступен"));
    // Mode 0: a section is chosen.
    if (!Catalogue().services.selectBudgetItem(position, name, budget, isDeb, business, true, 0))
        return;
    pid = isNullish(position) ? QVariant() : position;
    edParent->setText(isNullish(position) ? QString() : name);
}

bool TfBJTreeProp::save()
{
    const QString name = edName->text();
    // Trimming serves this test only: a name of three spaces is refused, while " A" goes to the
    // server with its space.
    if (name.trimmed().isEmpty())
        FailMissingInput(QStringLiteral("Не выбрано наименование"), edName);
    // The section's own key goes along with the parent and name; an answer of -1 means the name is
    // taken.
    if (CallServer(QStringLiteral("BJ_TreeCheck"), {section, pid, name}).toInt() == -1) {
        DialogService::error(QStringLiteral("Такое название уже существует"),
            QStringLiteral("Такое название уже существует. Измените его"), this);
        edName->setFocus();
        return false;
    }
    if (section != -1) {
        QStringList changes;
        AddChangeLine(storedName, name, QStringLiteral("Название"), changes, true);
        if (!ConfirmChanges(changes, this))
            return false;
    }
    try {
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [&] {
                const QVariant result
                    = CallServer(QStringLiteral("BJ_TreeEdit"), {section, budget, name, pid, isDeb, QVariant()});
                // Throwing turns the -1 answer into a failure of the transaction body, which the
                // catch below reports.
                if (result.toInt() == -1)
                    throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
                // A new section takes the returned key: with -1 before and 57 returned, a later
                // save edits section 57.
                if (section == -1)
                    section = result.toInt();
            });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

} // namespace qrt::client
