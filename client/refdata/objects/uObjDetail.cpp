/*
 * Edits a warehouse or a production unit with one card class, steered by an ObjDetailKind that
 * names the provider, fields, save call and captions. LoadDetail fills the record and showRecord
 * displays it; for saving, updateRecord puts the choices back into the record, from which
 * writeToServer builds the call. The two public functions differ only in the kind they pass to
 * editObjDetails. The group combo always depends on the current business and is refilled when that
 * changes.
 */
#include "uObjDetail.h"

#include "DetailCards.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace qrt::client {

// The kind is a function-level static because the card keeps only a reference to it; a temporary
// would leave m_kind dangling.
const ObjDetailKind& WareHouseCardKind()
{
    static const ObjDetailKind kind{QStringLiteral("dsGetWareHouse"), QStringLiteral("id_Warehouse"),
        QStringLiteral("id_Warehouse_Group"), QStringLiteral("dsWHGroup"), QStringLiteral("WH_Edit"),
        QStringLiteral("Редактирование склада"), QStringLiteral("Добавление нового склада - бизнес ")};
    return kind;
}

const ObjDetailKind& ManufactCardKind()
{
    static const ObjDetailKind kind{QStringLiteral("dsGetManufact"), QStringLiteral("id_Manufact"),
        QStringLiteral("id_Manufact_Group"), QStringLiteral("dsMNGroup"), QStringLiteral("MN_Edit"),
        QStringLiteral("Редактирование цеха"), QStringLiteral("Добавление нового цеха - бизнес ")};
    return kind;
}

TObjDetailFrame::TObjDetailFrame(const ObjDetailKind& kind, QWidget* parent)
    : TCardFrame(parent)
    , m_kind(kind)
{
    edName = new QLineEdit(this);
    edName->setMaxLength(50);
    edAddr = new QPlainTextEdit(this);
    edBusiness = new QLineEdit(this);
    edBusiness->setReadOnly(true);
    btnBusiness = new QToolButton(this);
    btnBusiness->setText(QStringLiteral("..."));
    cbGroup = new QComboBox(this);
    // The placeholder shows while no item is current (index -1), which is how this card expresses
    // "no group".
    cbGroup->setPlaceholderText(QStringLiteral("без группы"));
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы:"), this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    cbDisabled = new QCheckBox(QStringLiteral("Удалить:"), this);
    // Neither placed in the layout nor bound to a field: it mirrors the loaded value, and the save
    // takes Disabled from the record.
    cbDisabled->hide();
    auto* businessRow = new QHBoxLayout;
    businessRow->addWidget(edBusiness, 1);
    businessRow->addWidget(btnBusiness);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Наименование:"), edName);
    layout->addRow(QStringLiteral("Адрес:"), edAddr);
    layout->addRow(QStringLiteral("Бизнес:"), businessRow);
    layout->addRow(QStringLiteral("Группа:"), cbGroup);
    layout->addRow(cbNeedSend);
    layout->addRow(cbShowInRoot);
    connect(btnBusiness, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickBusiness(); }); });

    bindField("Name", edName, FieldAs::Plain);
    bindField("Addr", edAddr, FieldAs::Plain);
    bindField("NeedSend", cbNeedSend, FieldAs::Check);
    bindField("ShowInRoot", cbShowInRoot, FieldAs::Check);
}

// The members are set before loadRecord because initNew reads them to seed a new record. An
// existing id that returns no row ends in an error instead of an empty card.
void TObjDetailFrame::LoadDetail(const QVariant& id, int business, int group)
{
    m_business = business;
    m_group = group;
    m_businessName = Server().businessName(business);
    loadRecord(m_kind.provider, QStringLiteral("@Id"), id);
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Запись не найдена"));
    showRecord();
}

QString TObjDetailFrame::caption() const
{
    // Uses the business name at the time of the call; editObjDetails asks for it once, after
    // loading and before the card is run.
    return isNew() ? m_kind.newCaption + QLatin1Char('"') + m_businessName + QLatin1Char('"') : m_kind.editCaption;
}

// Seeds a new record. Business 0 counts as chosen and is kept, -1 becomes null, and a group is
// stored only if IsRealGroup accepts it.
void TObjDetailFrame::initNew()
{
    ClientDataSet& r = *record();
    r.setValue(u"NeedSend", true);
    r.setValue(u"Disabled", false);
    r.setValue(u"ShowInRoot", false);
    r.setValue(u"id_Business", m_business.toInt() > -1 ? m_business : QVariant());
    r.setValue(u"BusinessName", m_businessName);
    r.setValue(m_kind.groupField, IsRealGroup(m_group) ? m_group : QVariant());
}

// For an existing record its own business replaces the one passed by the caller. This must happen
// before loadGroups, which lists the groups of m_business. The group to select is read from the
// record, which initNew has seeded for a new one.
void TObjDetailFrame::showRecord()
{
    const ClientDataSet& r = *record();
    if (!isNew()) {
        m_business = r.value(u"id_Business");
        m_businessName = r.asString(u"BusinessName");
    }
    edBusiness->setText(m_businessName);
    cbDisabled->setChecked(r.asBoolean(u"Disabled"));
    LockBusinessChoice(m_business.toInt() > -1, edBusiness, btnBusiness);
    loadGroups(r.value(m_kind.groupField));
}

void TObjDetailFrame::loadGroups(const QVariant& selected)
{
    FillGroupCombo(cbGroup, m_kind.groupProvider, m_business, selected);
}

void TObjDetailFrame::pickBusiness()
{
    if (!PickCardBusiness(m_business, m_businessName, edBusiness, this))
        return;
    // Groups belong to a business, so the combo is refilled for the new one with nothing selected;
    // the old group would not fit.
    loadGroups(QVariant());
}

bool TObjDetailFrame::checkInput()
{
    return CheckBusinessAndName(edBusiness, edName, this);
}

// Business and group have no bound editor and are written by hand. An index below 0 means no group
// and is stored as null.
void TObjDetailFrame::updateRecord()
{
    TCardFrame::updateRecord();
    ClientDataSet& r = *record();
    r.setValue(u"id_Business", m_business);
    r.setValue(m_kind.groupField, cbGroup->currentIndex() < 0 ? QVariant() : cbGroup->currentData());
}

// Takes its values from the record, so updateRecord has to come first. Both kinds share this
// argument order, which means WH_Edit and MN_Edit must accept the same list. A new record sends -1
// as id, and a group not chosen goes as null, not as -1 as on the account card.
QVariant TObjDetailFrame::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    const QVariant result = CallServer(m_kind.saveMember,
        {id, r.value(u"Name"), r.value(u"id_Business"), r.value(u"Addr"), r.asBoolean(u"Disabled"),
            r.asBoolean(u"NeedSend"), r.value(m_kind.groupField), r.asBoolean(u"ShowInRoot")});
    return SavedCardId(result, isNew(), id);
}

namespace {

// Checks the right before anything is created. Until RunDetailCard receives the card it has no
// owner, so an error while loading deletes it here and is then rethrown to the caller.
bool editObjDetails(const ObjDetailKind& kind, QVariant& id, bool readOnly, int business, int group)
{
    DM().CheckRight(Right::RefData);
    auto* card = new TObjDetailFrame(kind);
    try {
        card->LoadDetail(id, business, group);
    } catch (...) {
        delete card;
        throw;
    }
    return RunDetailCard(card, card->caption(), readOnly, id);
}

} // namespace

bool EditWareHouseDetails(QVariant& id, bool readOnly, int business, int group)
{
    return editObjDetails(WareHouseCardKind(), id, readOnly, business, group);
}

bool EditManufactDetails(QVariant& id, bool readOnly, int business, int group)
{
    return editObjDetails(ManufactCardKind(), id, readOnly, business, group);
}

} // namespace qrt::client
