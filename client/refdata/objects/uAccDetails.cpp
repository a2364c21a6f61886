/*
 * Edits one account as a card over a single record and saves it through a server call. LoadDetail
 * fetches or seeds the record and showRecord puts it on screen; on saving, updateRecord gathers
 * the input back into the record and writeToServer sends it from there. Business and group are
 * kept as ids in members, because their line edits show only names. EditAccDetails is the entry
 * point that checks the right, loads the card and hands it to the dialog runner.
 */
#include "uAccDetails.h"

#include "DetailCards.h"
#include "GroupMembers.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "uDM.h"
#include "uUnGroupSelect.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

namespace {

QLineEdit* limitedEdit(QWidget* parent, int length)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(length);
    return edit;
}

// Makes the edit read-only because it only displays the name of an id held elsewhere; typed text
// could not be turned back into an id.
QHBoxLayout* withButton(QLineEdit* edit, QToolButton* button)
{
    edit->setReadOnly(true);
    button->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

TAccDetailsForm::TAccDetailsForm(QWidget* parent)
    : TCardFrame(parent)
{
    edName = limitedEdit(this, 50);
    edBank = limitedEdit(this, 50);
    edPrsnAccName = limitedEdit(this, 20);
    edCorrAccName = limitedEdit(this, 20);
    edINN = limitedEdit(this, 20);
    edBIK = limitedEdit(this, 20);
    edBusiness = new QLineEdit(this);
    btnBusiness = new QToolButton(this);
    edGroup = new QLineEdit(this);
    btnGroup = new QToolButton(this);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы:"), this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Название:"), edName);
    layout->addRow(QStringLiteral("Банк:"), edBank);
    layout->addRow(QStringLiteral("Расч. счет:"), edPrsnAccName);
    layout->addRow(QStringLiteral("Корр. счет:"), edCorrAccName);
    layout->addRow(QStringLiteral("ИНН:"), edINN);
    layout->addRow(QStringLiteral("БИК:"), edBIK);
    layout->addRow(QStringLiteral("Бизнес:"), withButton(edBusiness, btnBusiness));
    layout->addRow(QStringLiteral("Группа:"), withButton(edGroup, btnGroup));
    layout->addRow(cbNeedSend);
    layout->addRow(cbShowInRoot);
    connect(btnBusiness, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickBusiness(); }); });
    connect(btnGroup, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickGroup(); }); });

    // Business and group are left out of the bindings: their edits hold names, while the record
    // needs ids, which updateRecord writes.
    const std::pair<const char*, QLineEdit*> texts[] = {{"Name", edName}, {"Bank", edBank},
        {"PrsnAccName", edPrsnAccName}, {"CorrAccName", edCorrAccName}, {"INN", edINN}, {"BIK", edBIK}};
    for (const auto& [field, edit] : texts)
        bindField(field, edit, FieldAs::Plain);
    bindField("NeedSend", cbNeedSend, FieldAs::Check);
    bindField("ShowInRoot", cbShowInRoot, FieldAs::Check);
}

// Business and group are stored before loadRecord because initNew seeds a new record from them.
// For an existing account they are only placeholders that showRecord replaces with the record's
// own values.
void TAccDetailsForm::LoadDetail(const QVariant& id, int business, int group)
{
    m_business = business;
    m_group = group;
    m_businessName = Server().businessName(business);
    setRecordParam(QStringLiteral("@CallType"), 1);
    loadRecord(QStringLiteral("dsGetAccInfo"), QStringLiteral("@Id"), id);
    // An id that yields no row must stop here, otherwise an empty card would open as if it were
    // the account.
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Счет не найден"));
    showRecord();
}

QString TAccDetailsForm::caption() const
{
    return isNew() ? QStringLiteral("Добавление нового счета - бизнес \"%1\"").arg(m_businessName)
                   : QStringLiteral("Редактирование счета");
}

// Seeds the fields of a new account. Values that mean "not chosen" become null: business 0 is
// kept, while -1 is stored as null, and a group that fails IsRealGroup is stored as null too.
void TAccDetailsForm::initNew()
{
    ClientDataSet& r = *record();
    r.setValue(u"NeedSend", true);
    r.setValue(u"Disabled", false);
    r.setValue(u"ShowInRoot", false);
    r.setValue(u"id_Business", m_business.toInt() >= 0 ? m_business : QVariant());
    r.setValue(u"BusinessName", m_businessName);
    r.setValue(u"id_Acc_Group", IsRealGroup(m_group) ? m_group : QVariant());
}

// Runs after the record is filled. An existing account takes its business from the record,
// whatever the caller passed; a new one keeps the business given to LoadDetail. The group comes
// from the record in both cases, since initNew has already turned an unreal group into null.
void TAccDetailsForm::showRecord()
{
    const ClientDataSet& r = *record();
    if (!isNew()) {
        m_business = r.value(u"id_Business");
        m_businessName = r.asString(u"BusinessName");
    }
    m_group = r.value(u"id_Acc_Group");
    edBusiness->setText(m_businessName);
    LockBusinessChoice(m_business.toInt() >= 0, edBusiness, btnBusiness);
    showGroupName();
}

void TAccDetailsForm::showGroupName()
{
    edGroup->setText(AccGroupName(m_business, m_group));
}

// The picker works on local copies, so a cancelled choice leaves the card as it was. It expects -1
// for "no group", whereas the card keeps null, hence the conversion on the way in and again on the
// way out. The record itself changes only in updateRecord.
void TAccDetailsForm::pickGroup()
{
    QVariant group = IsRealGroup(m_group) ? m_group : QVariant(-1);
    QString name;
    if (!SelectObjGroup(ObjKind::AccountGroup, m_business, group, name, 0, 1, -1))
        return;
    m_group = IsRealGroup(group) ? group : QVariant();
    edGroup->setText(IsRealGroup(group) ? name : QString());
}

void TAccDetailsForm::pickBusiness()
{
    if (!PickCardBusiness(m_business, m_businessName, edBusiness, this))
        return;
    // A group belongs to one business, so an accepted business choice drops the group; keeping it
    // could save an account under a group of another business.
    m_group = QVariant();
    edGroup->clear();
}

bool TAccDetailsForm::checkInput()
{
    return CheckBusinessAndName(edBusiness, edName, this);
}

void TAccDetailsForm::updateRecord()
{
    TCardFrame::updateRecord();
    record()->setValue(u"id_Business", m_business);
    record()->setValue(u"id_Acc_Group", m_group);
}

// Reads the record and not the editors, so updateRecord must have run before. The argument list is
// positional and has to keep the order Acc_Edit expects. A new account without a group sends -1
// both as id and as group. Disabled has no control on this card and goes back as the record holds
// it.
QVariant TAccDetailsForm::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    const QVariant group = IsRealGroup(r.value(u"id_Acc_Group")) ? r.value(u"id_Acc_Group") : QVariant(-1);
    const QVariant result = CallServer(QStringLiteral("Acc_Edit"),
        {id, r.value(u"Name"), r.value(u"Bank"), r.value(u"id_Business"), r.value(u"PrsnAccName"),
            r.value(u"CorrAccName"), r.value(u"INN"), r.value(u"BIK"), r.asBoolean(u"Disabled"),
            r.asBoolean(u"NeedSend"), group, r.asBoolean(u"ShowInRoot")});
    return SavedCardId(result, isNew(), id);
}

bool EditAccDetails(QVariant& id, bool readOnly, int business, int group)
{
    DM().CheckRight(Right::RefData);
    auto* card = new TAccDetailsForm;
    // The card has no parent yet, so a failed load must delete it here before the error travels
    // on; afterwards it is passed to RunDetailCard.
    try {
        card->LoadDetail(id, business, group);
    } catch (...) {
        delete card;
        throw;
    }
    return RunDetailCard(card, card->caption(), readOnly, id);
}

} // namespace qrt::client
