/*
 * Edits one budget item in a form: open() loads the item's row or prepares a new item in a
 * section, the user changes the boxes, and save() sends the values to the server in one
 * transaction. The ids, kind and side live in fields beside the boxes, and the two choosers update
 * both together. An item id of -1 means a new item; applyRights() and caption() depend on it, so
 * they belong after open(). Amounts stay text until save() parses them.
 */
#include "frBJItemProp.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "WindowCatalogue.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

#include <algorithm>

namespace qrt::client {

namespace {

QLineEdit* amountBox(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight);
    // "." and "," both enter the decimal separator.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QChar sep = QLocale().decimalPoint().at(0);
        QString fixed = text;
        fixed.replace(u'.', sep).replace(u',', sep);
        // One character replaces one, so the old cursor position still fits; it is put back
        // because setText moves the cursor to the end. setText does not emit textEdited, so this
        // handler does not call itself.
        if (fixed != text) {
            const int pos = e->cursorPosition();
            e->setText(fixed);
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// Null gives an empty box instead of a zero, and amountOf() turns the empty box back into Null, so
// an unset amount survives a load and save.
QString amountText(const QVariant& v)
{
    if (isNullish(v))
        return {};
    return QLocale().toString(v.toDouble(), 'f', 2);
}

// Passes unreadable text to FailMissingInput together with its box. That call must not return,
// because the last line dereferences v.
QVariant amountOf(QLineEdit* box)
{
    const std::optional<QVariant> v = BJParseAmount(box->text());
    if (!v)
        FailMissingInput(QStringLiteral("Неверное число: ") + box->text(), box);
    return *v;
}

} // namespace

// Right 103 alone gives {false, true}: the structure is locked and the correction open. Without
// either right both are false.
BJItemEnabling BJItemRules(bool newItem, bool r102, bool r103)
{
    if (newItem)
        return {true, true};
    return {r102, r102 || r103};
}

// The two empty results differ: a Null variant is a valid "no amount", while nullopt is a typing
// error. Callers must test the optional before they use the variant.
std::optional<QVariant> BJParseAmount(const QString& text)
{
    QString t = text.trimmed();
    // Drops plain and no-break spaces used between thousands, so "1 234,5" is parsed as "1234,5".
    // Text made of spaces alone counts as empty.
    t.remove(u' ').remove(QChar(0x00A0));
    if (t.isEmpty())
        return QVariant();
    const std::optional<Decimal> d = Decimal::fromString(t);
    if (!d)
        return std::nullopt;
    return decimalValue(d->rescaled(2));
}

TfBJItemProp::TfBJItemProp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfBJItemProp"));
    edSection = new QLineEdit(this);
    edSection->setObjectName(QStringLiteral("edSection"));
    edSection->setReadOnly(true);
    btSection = new QToolButton(this);
    btSection->setObjectName(QStringLiteral("btSection"));
    btSection->setText(QStringLiteral("..."));
    lbName = new QLabel(QStringLiteral("Статья"), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    btObject = new QToolButton(this);
    btObject->setObjectName(QStringLiteral("btObject"));
    btObject->setText(QStringLiteral("..."));
    edPlanIn = amountBox(this, QStringLiteral("edPlanIn"));
    edPlanDelta = amountBox(this, QStringLiteral("edPlanDelta"));
    edPlanCorrect = amountBox(this, QStringLiteral("edPlanCorrect"));
    cbDirect = new QCheckBox(QStringLiteral("Постоянная величина (переносить при копировании)"), this);
    cbDirect->setObjectName(QStringLiteral("cbDirect"));
    cbInState = new QCheckBox(QStringLiteral("Входящее состояние"), this);
    cbInState->setObjectName(QStringLiteral("cbInState"));

    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(edSection, 1);
    sectionRow->addWidget(btSection);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(btObject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Категория"), sectionRow);
    form->addRow(lbName, nameRow);
    form->addRow(QStringLiteral("На начало"), edPlanIn);
    form->addRow(QStringLiteral("План"), edPlanDelta);
    form->addRow(QStringLiteral("Коррекция"), edPlanCorrect);
    form->addRow(cbDirect);
    form->addRow(cbInState);
    // The choosers can throw, and an exception must not escape from a Qt slot, so both buttons
    // call them through ActionGuard::run.
    connect(btSection, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseSection(); }); });
    connect(btObject, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseObject(); }); });
}

// Suits a freshly built frame: the branch for a new item sets the section, side and budget and
// leaves the amount boxes, flags and object ids as they are.
void TfBJItemProp::open(int itemId, int businessId, int kindOf, int sectionId, bool side)
{
    item = itemId;
    business = businessId;
    kind = kindOf;
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBIP"));
    ds.setParam(u"@id_BJ_Item", itemId);
    ds.open();
    // The section's own row supplies its name and the budget it belongs to; chooseSection() later
    // passes that budget to the selector. If the section has no row, budget keeps its earlier
    // value.
    if (itemId == -1 || ds.isEmpty()) {
        section = sectionId;
        isDeb = side;
        ClientDataSet sec;
        sec.setSource(ServerProviders());
        sec.setProviderName(QStringLiteral("dsBJTProp"));
        sec.setParam(u"@id_BJ_Tree", sectionId);
        sec.open();
        if (!sec.isEmpty()) {
            edSection->setText(sec.value(u"Name").toString());
            budget = sec.value(u"id_BJ_Obj").toInt();
        }
    } else {
        section = ds.value(u"id_BJ_Tree").toInt();
        isDeb = ds.value(u"isDeb").toBool();
        budget = ds.value(u"id_BJ_Obj").toInt();
        edSection->setText(ds.value(u"P_Name").toString());
        edName->setText(ds.value(u"Name").toString());
        account = ds.value(u"id_Acc");
        counterparty = ds.value(u"id_ContrAgent");
        edPlanIn->setText(amountText(ds.value(u"PlanIn")));
        edPlanDelta->setText(amountText(ds.value(u"PlanDelta")));
        edPlanCorrect->setText(amountText(ds.value(u"PlanCorrect")));
        cbDirect->setChecked(ds.value(u"isDirect").toBool());
        cbInState->setChecked(ds.value(u"isInState").toBool());
    }
    lbName->setText(kind == 3 ? QStringLiteral("Счет")
            : kind == 4       ? QStringLiteral("Контрагент")
                              : QStringLiteral("Статья"));
    // Kinds 3 and 4 name an existing account or counterparty, so they get the chooser button; for
    // other kinds the name is typed.
    btObject->setVisible(kind == 3 || kind == 4);
}

// Enables the boxes by BJItemRules(). Focus goes to the name only when it can be edited.
void TfBJItemProp::applyRights(bool r102, bool r103)
{
    const BJItemEnabling e = BJItemRules(item == -1, r102, r103);
    for (QWidget* w :
        std::initializer_list<QWidget*>{btSection, btObject, edName, edPlanIn, edPlanDelta, cbDirect, cbInState})
        w->setEnabled(e.structure);
    edPlanCorrect->setEnabled(e.correction);
    if (edName->isEnabled())
        edName->setFocus();
}

QString TfBJItemProp::caption() const
{
    static const char* const added[] = {"Добавление статьи", "Добавление счета", "Добавление контрагента"};
    static const char* const shown[] = {"Статья", "Счет", "Контрагент"};
    // Maps kinds 2, 3, 4 to indexes 0, 1, 2. The clamp keeps other kinds inside the arrays: kind 7
    // is treated as 4 and gives index 2.
    const int k = std::clamp(kind, 2, 4) - 2;
    return QString::fromUtf8(item == -1 ? added[k] : shown[k])
        + (isDeb ? QStringLiteral(", доходы") : QStringLiteral(", расходы"));
}

void TfBJItemProp::chooseSection()
{
    QVariant position = section;
    QString name;
    // The selector is a hook that may be unset, so it is tested before the call.
    if (!Catalogue().services.selectBudgetItem)
        throw UserError(QStringLiteral("Выбор раздела бюджета недоступен"));
    // Mode 0: a section is chosen.
    if (!Catalogue().services.selectBudgetItem(position, name, budget, QVariant(), business, false, 0))
        return;
    // Reached after a confirmed choice; a cancel leaves both the id and the shown name as they
    // were.
    section = position.toInt();
    edSection->setText(name);
}

void TfBJItemProp::chooseObject()
{
    QVariant id = kind == 3 ? account : counterparty;
    QString name;
    if (!Catalogue().pick(kind == 3 ? ObjKind::Account : ObjKind::ContrAgent, this, business, id, name))
        return;
    // An item refers to one object at most: choosing an account clears the counterparty and the
    // reverse. The name box takes the object's name, which save() sends along with the id.
    account = kind == 3 ? id : QVariant();
    counterparty = kind == 4 ? id : QVariant();
    edName->setText(name);
}

bool TfBJItemProp::save()
{
    if (edName->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не выбрано наименование"), this);
        edName->setFocus();
        return false;
    }
    // The amounts are converted before the transaction starts, so a bad number stops the save with
    // nothing sent.
    const QVariant planIn = amountOf(edPlanIn);
    const QVariant planDelta = amountOf(edPlanDelta);
    const QVariant planCorrect = amountOf(edPlanCorrect);
    try {
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [&] {
                // The arguments go by position, so their order must match BJ_ItemEdit. The side
                // (isDeb) is not among them.
                const QVariant result = CallServer(QStringLiteral("BJ_ItemEdit"),
                    {item, section, edName->text(), counterparty, account, planIn, planDelta, false, planCorrect,
                        cbDirect->isChecked(), cbInState->isChecked()});
                // The server reports a failure as -1. Throwing inside the body lets
                // RunInServerTrans see it, and the catch below shows the message and returns
                // false.
                if (result.toInt() == -1)
                    throw UserError(QStringLiteral("Ошибка при сохранении"));
                // Keeps the id the server gave a new item, so another save() edits that item
                // instead of adding a second one.
                if (item == -1)
                    item = result.toInt();
            });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

} // namespace qrt::client
