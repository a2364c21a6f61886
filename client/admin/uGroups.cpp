/*
 * Lists user groups with the selected group's users below, edits one group in a card, and grants
 * it functions and object permits per business in a picker. Control runs from list to card to
 * picker, and each writes separately: the list deletes and the card saves through SetGroupDetail,
 * while the picker applies dataset changes in its own transaction, so cancelling the card does not
 * undo rights already granted. Card and picker read through the same openRights and openPermits
 * helpers. An id of -1 means a group not yet saved, and it can hold no rights until the server has
 * given it an id.
 */
#include "uGroups.h"

#include "ActionGuard.h"
#include "AdminCommon.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ListWindow.h"
#include "ObjListFace.h"
#include "OkCancelBox.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowHost.h"
#include "uDM.h"
#include "uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <span>

namespace qrt::client {

namespace {

// Serves both as the key that finds an already open window and as the key its saved state is
// loaded under, so the uses must stay on one constant.
const QString kGroupsFormName = QStringLiteral("TGroupsForm");

// Opens the functions the group has in the business, or with has = false those it lacks. The same
// dataset is reopened for each business the user selects, hence the close before the parameters
// change.
void openRights(ClientDataSet& ds, int group, const QVariant& business, bool has)
{
    ds.close();
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsGroupRights"));
    ds.setParam(u"@id_Group", group);
    ds.setParam(u"@id_Business", business);
    ds.setParam(u"@Has", has);
    ds.open();
    // Rows move between the two lists with their function id.
    ds.setFieldReadOnly(QStringLiteral("id_Func"), false);
    // Ordering by name lets a function moved in from the other list take its place by name.
    ds.setIndexFieldNames(QStringLiteral("FuncName"));
}

// Shared by the card's rights grid and both grids of the picker.
QList<GridColumn> funcColumns()
{
    return {ListColumn(QStringLiteral("FuncName"), QStringLiteral("Функция"), 250)};
}

// The object a permit names: its kind, id field and caption.
struct PermitObject {
    ObjKind kind;
    // Dataset column that holds the object's id; a non-null value in it is what marks a permit row
    // as being of this kind.
    const char* field;
    const char* caption;
};

// Order matters: tabObjects slices the table by position, so account kinds must stay in the first
// two places and counterparty kinds in the last two. Addresses of these entries also serve as keys
// when savePermits compares permits.
constexpr PermitObject kPermitObjects[] = {
    {ObjKind::Account, "id_Acc", "Счет"},
    {ObjKind::AccountGroup, "id_Acc_Group", "Группа счетов"},
    {ObjKind::ContrAgent, "id_ContrAgent", "Контрагент"},
    {ObjKind::ContrAgentGroup, "id_CAGroup", "Группа контрагентов"},
};

// The objects of a permit tab: the first two for accounts, the last two for counterparties.
std::span<const PermitObject> tabObjects(const PermitTab& tab)
{
    return std::span<const PermitObject>(kPermitObjects).subspan(tab.counterparties ? 2 : 0, 2);
}

// The object a permit row names and its id; no object when none is set.
std::pair<const PermitObject*, int> permitObject(const RecordRef& r)
{
    // The first non-null field in table order wins. A row with only id_ContrAgent = 7 gives the
    // third entry and 7.
    for (const PermitObject& o : kPermitObjects)
        if (!isNullish(r.value(QString::fromLatin1(o.field))))
            return {&o, int(r.asInteger(QString::fromLatin1(o.field)))};
    return {nullptr, 0};
}

// Permits of the group in the business; with both flags every kind.
void openPermits(ClientDataSet& ds, int group, const QVariant& business, bool counterparties, bool accounts)
{
    // Closing first lets the card reuse its datasets as the selected business changes.
    ds.close();
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsPermitGetList"));
    ds.setParam(u"@id_Group", group);
    ds.setParam(u"@id_business", business);
    ds.setParam(u"@CA", counterparties);
    ds.setParam(u"@ACC", accounts);
    ds.open();
}

// The read-only view of the permits: number, kind and name, as the object lists show them.
QList<GridColumn> permitColumns()
{
    GridColumn number = ListColumn(QString(), QStringLiteral("№№"), 30);
    // The number is the row's position, not data: row 0 shows 1, and numbers shift when rows are
    // added or removed.
    number.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    GridColumn kind = ListColumn(QString(), QStringLiteral("Тип"), 130);
    kind.text = [](const RecordRef& r, int) {
        const PermitObject* o = permitObject(r).first;
        // A row that names no object gets an empty kind instead of a null dereference.
        return o ? QString::fromUtf8(o->caption) : QString();
    };
    return {number, kind, ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250)};
}

} // namespace

// Decides whether permits exist in the interface at all. The picker creates its object lists only
// when this is true and save() asks again, so the answer must not change while the picker is open.
bool PermitsShown()
{
    return DM().config.DefB_APN <= 0;
}

// --- the list ---------------------------------------------------------------

TGroupsFrame::TGroupsFrame(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsGroups"), QStringLiteral("id_Group"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Группа"), 250)});
    addNameFilter(QStringLiteral("Name"), QStringLiteral("Группа:"));
    UpperCaseTyped(nameFilterEdit());
    StrikeOutRows(grid(), QStringLiteral("Disabled"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // Restricted mode blocks adding and deleting only; editing depends just on there being a row.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editGroup(-1); },
        [this] { return !m_restricted; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editGroup(currentValue(u"id_Group")); },
        hasRows, true);
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteGroup(); },
        [this, hasRows] { return !m_restricted && hasRows(); });
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });

    // The list is taken out of the frame's own layout so that it can share a splitter with the
    // users pane.
    QWidget* list = detachList();
    m_users = new TUsersFrame;
    m_users->aAdd->setVisible(false);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(list);
    splitter->addWidget(m_users);
    layout()->addWidget(splitter);
    // The handler uses m_users, so the connection is made only after that pane exists.
    connect(grid(), &DataGrid::currentRowChanged, this, [this] { ActionGuard::run([this] { showUsers(); }); });
}

void TGroupsFrame::setRestricted(bool restricted)
{
    m_restricted = restricted;
    updateActions();
}

void TGroupsFrame::OpenGroups(const QVariant& stand)
{
    openOn(stand);
    // Called directly, so the users pane is filled on opening without relying on a row-change
    // signal.
    showUsers();
    updateActions();
}

void TGroupsFrame::showUsers()
{
    const QVariant group = currentValue(u"id_Group");
    // An empty list has no current id. Passing -1 still reopens the users pane, so it does not
    // keep showing the previous group's users.
    m_users->OpenUsers(isNullish(group) ? QVariant(-1) : group);
}

void TGroupsFrame::editGroup(const QVariant& id)
{
    // A copy is needed because EditGroupDetails writes the saved id back. For a new group it goes
    // in as -1 and comes out as the server's id, which is then used to position the refreshed
    // list.
    QVariant group = id;
    if (EditGroupDetails(group, false))
        refreshKeepPos(group);
}

void TGroupsFrame::deleteGroup()
{
    // The test reads the users pane rather than asking the server, so it depends on that pane
    // showing the users of the current group.
    if (m_users->dataSet()->isActive() && !m_users->dataSet()->isEmpty()) {
        DialogService::information(DialogService::applicationCaption(),
            QStringLiteral("В группе существуют неудаленные пользователи.\n\rГруппу можно удалить только после их "
                           "удаления!"),
            this);
        return;
    }
    if (!AskDeleteRecord(this))
        return;
    // The first argument selects the operation: 2 deletes here, while the card sends 0 to add and
    // 1 to change. The name and flag only fill their positions. An answer of -1 means failure.
    if (CallServer(QStringLiteral("SetGroupDetail"), {2, currentValue(u"id_Group"), QString(), true}).toInt() == -1)
        throw UserError(QStringLiteral("Сервер не удалил группу; причина записана в журнал сервера"));
    refreshKeepPos();
}

// Returns true only after a pick. The plain window is not modal, so that branch returns false at
// once and leaves id and name untouched.
bool ShowGroups(QVariant& id, QString& name, bool restricted, bool pick, bool toolBar)
{
    // A true answer ends the call before a frame is created, for a pick as well as for the plain
    // window.
    if (TListWindow::checkRightAndBringForward(kGroupsFormName, kRightUsersAndGroups))
        return false;
    auto* frame = new TGroupsFrame;
    if (!pick) {
        (new TListWindow(kGroupsFormName, QStringLiteral("Группы пользователей"), frame))->showChild();
        frame->setRestricted(restricted);
        frame->setToolBarVisible(toolBar);
        frame->loadState(kGroupsFormName);
        frame->OpenGroups(id);
        return false;
    }
    TListPick dialog(QStringLiteral("Группы пользователей"), frame);
    frame->setRestricted(restricted);
    frame->setToolBarVisible(toolBar);
    frame->OpenGroups(id);
    // Accepting an empty list counts as no pick, so the caller's id and name are not overwritten
    // with blanks.
    if (ExecModal(dialog) != QDialog::Accepted || frame->dataSet()->isEmpty())
        return false;
    id = frame->currentValue(u"id_Group");
    name = frame->dataSet()->asString(u"Name");
    return true;
}

// --- the card ---------------------------------------------------------------

TGroupDetailForm::TGroupDetailForm(QWidget* parent)
    : TCardFrame(parent)
{
    edName = new QLineEdit(this);
    edName->setMaxLength(50);
    cbDisabled = new QCheckBox(QStringLiteral("Заблокировано:"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название группы:"), edName);
    form->addRow(cbDisabled);

    auto* rights = new QGroupBox(QStringLiteral("Права группы"), this);
    auto* toolBar = new QToolBar(rights);
    QAction* aEdit = toolBar->addAction(QStringLiteral("Редактировать"));
    grBusinesses = new DataGrid(rights);
    grRights = new DataGrid(rights);
    cdsBusinesses.setSource(ServerProviders());
    cdsBusinesses.setProviderName(QStringLiteral("dsBsnByFunc"));
    grBusinesses->setDataSet(&cdsBusinesses);
    grBusinesses->setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Бизнес"), 200)});
    grRights->setDataSet(&cdsRights);
    grRights->setColumns(funcColumns());
    tabs = new QTabWidget(rights);
    tabs->addTab(grRights, QStringLiteral("Доступные функции"));
    // Without permits the card has only the functions tab, and showRights makes the same test
    // before it touches cdsPermits.
    if (PermitsShown()) {
        for (int i = 0; i < 2; ++i) {
            grPermits[i] = new DataGrid(tabs);
            grPermits[i]->setReadOnly(true);
            grPermits[i]->setDataSet(&cdsPermits[i]);
            grPermits[i]->setColumns(permitColumns());
            tabs->addTab(grPermits[i], QString::fromUtf8(kPermitTabs[i].caption));
        }
    }
    auto* grid = new QGridLayout(rights);
    grid->addWidget(toolBar, 0, 0, 1, 2);
    grid->addWidget(grBusinesses, 1, 0);
    grid->addWidget(tabs, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rights);

    bindField(QStringLiteral("Name"), edName).logged(QStringLiteral("название"));
    bindField(QStringLiteral("Disabled"), cbDisabled, FieldAs::Check).logged(QStringLiteral("блокировка"));
    connect(aEdit, &QAction::triggered, this, [this] { ActionGuard::run([this] { editRights(); }); });
    connect(grBusinesses, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { editRights(); }); });
    connect(grBusinesses, &DataGrid::currentRowChanged, this, [this] { ActionGuard::run([this] { showRights(); }); });
    // Kept so that LoadGroup can switch the action off for a new group.
    m_editRights = aEdit;
}

void TGroupDetailForm::LoadGroup(const QVariant& id)
{
    loadRecord(QStringLiteral("dsGetGroup"), QStringLiteral("@Id"), id);
    // An empty record is normal for a new group, but for an existing id it means the group is
    // gone, so loading stops here.
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Группа не найдена"));
    // Rights of a new group are granted once it is saved.
    m_editRights->setEnabled(!isNew());
    // Parameters are set before opening, and the close makes a repeated load read the businesses
    // again.
    cdsBusinesses.setParam(u"@id_User", QVariant());
    cdsBusinesses.setParam(u"@UID", QVariant());
    cdsBusinesses.close();
    cdsBusinesses.open();
    showRights();
}

// Refills the right-hand tabs for the current business. It runs on load, on each change of
// business row and after the picker has saved.
void TGroupDetailForm::showRights()
{
    if (isNew() || cdsBusinesses.isEmpty()) {
        // With no saved group or no business there is nothing to query by, so the sets are closed
        // and rows of an earlier selection do not linger.
        cdsRights.close();
        for (ClientDataSet& ds : cdsPermits)
            ds.close();
        return;
    }
    const QVariant business = cdsBusinesses.value(u"id_business");
    openRights(cdsRights, recordId().toInt(), business, true);
    if (!PermitsShown())
        return;
    // Exactly one of the two flags is true per tab, so each dataset holds only its own tab's
    // kinds. The picker instead loads both kinds into one set.
    for (int i = 0; i < 2; ++i)
        openPermits(
            cdsPermits[i], recordId().toInt(), business, kPermitTabs[i].counterparties, !kPermitTabs[i].counterparties);
}

void TGroupDetailForm::editRights()
{
    // Repeats the check made by the disabled action, because activating a business row also leads
    // here.
    if (isNew() || cdsBusinesses.isEmpty())
        return;
    // The picker has already written to the server when it returns true, so the grids only need
    // rereading.
    if (EditGroupRights(recordId().toInt(), int(cdsBusinesses.asInteger(u"id_business"))))
        showRights();
}

bool TGroupDetailForm::checkInput()
{
    return MissingFieldsCheck({{QStringLiteral("Наименование"), edName}}, kLightYellow, this);
}

QVariant TGroupDetailForm::writeToServer()
{
    const ClientDataSet& r = *record();
    // Changing group 12 sends 1 and 12 and returns 12. A new group sends 0 and -1, and the
    // server's answer, say 31, becomes its id.
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    const QVariant answer = CallServer(
        QStringLiteral("SetGroupDetail"), {isNew() ? 0 : 1, id, r.value(u"Name"), r.asBoolean(u"Disabled")});
    if (answer.toInt() == -1)
        throw UserError(QStringLiteral("Сервер не сохранил группу; причина записана в журнал сервера"));
    return isNew() ? answer : id;
}

bool EditGroupDetails(QVariant& id, bool readOnly)
{
    // The result is not examined, so only an exception from this call can stop the card from
    // opening.
    DM().CheckRight(kRightUsersAndGroups);
    auto* card = new TGroupDetailForm;
    TCardDialog dialog(card, WindowHost::mainWindow());
    dialog.setWindowTitle(
        id.toInt() == -1 ? QStringLiteral("Добавление новой группы") : QStringLiteral("Редактирование группы"));
    card->LoadGroup(id);
    // Read-only mode disables just the OK button; the fields themselves are not locked here.
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    // For a new group this replaces the caller's -1 with the id the server assigned.
    id = card->recordId();
    return true;
}

// --- the rights picker ------------------------------------------------------

TBus_Func_Form::TBus_Func_Form(int group, int business, QWidget* owner)
    : QDialog(owner)
    , m_group(group)
    , m_business(business)
{
    setObjectName(QStringLiteral("Bus_Func_Form"));
    setWindowTitle(QStringLiteral("Выбор бизнеса и функции"));
    auto* bsn = new QLineEdit(DM().GetBsnName(business), this);
    bsn->setEnabled(false);
    grFuncs = new DataGrid(this);
    grChosen = new DataGrid(this);
    btAdd = new QPushButton(QStringLiteral(">"), this);
    btAddAll = new QPushButton(QStringLiteral(">>"), this);
    btRemove = new QPushButton(QStringLiteral("<"), this);
    btRemoveAll = new QPushButton(QStringLiteral("<<"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btAdd, btAddAll, btRemove, btRemoveAll})
        buttons->addWidget(b);
    tabs = new QTabWidget(this);
    auto* funcs = new QWidget(tabs);
    auto* grid = new QGridLayout(funcs);
    grid->addWidget(new QLabel(QStringLiteral("Функции"), funcs), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Выбранные функции"), funcs), 0, 2);
    grid->addWidget(grFuncs, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(grChosen, 1, 2);
    tabs->addTab(funcs, QStringLiteral("Функции"));
    if (PermitsShown()) {
        for (int i = 0; i < 2; ++i) {
            objLists[i] = MakeObjList(tabs);
            ObjKinds kinds;
            // Each list accepts only its own tab's two kinds, joined into one set of flags.
            for (const PermitObject& o : tabObjects(kPermitTabs[i]))
                kinds = kinds | ObjKinds{o.kind};
            objLists[i]->InitObjList(kinds, business, -1, false);
            tabs->addTab(objLists[i]->frame(), QString::fromUtf8(kPermitTabs[i].caption));
        }
    }
    tabs->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Бизнес:"), bsn);
    layout->addLayout(top);
    layout->addWidget(tabs);
    // The dialog closes only when save() returns true; otherwise it stays open with the user's
    // choices intact.
    const OkCancelBox box = MakeOkCancelBox(this, [this] {
        if (save())
            accept();
    });
    layout->addWidget(box.box);

    // The two sets complement each other: functions the group lacks on the left, those it has on
    // the right.
    openRights(cdsFuncs, group, business, false);
    openRights(cdsChosen, group, business, true);
    // Only cdsChosen is sent to the server. A move to the right is logged there as an insert and a
    // move to the left as a delete, so logging the left list too would record each move twice.
    cdsFuncs.setLogChanges(false);
    grFuncs->setDataSet(&cdsFuncs);
    grFuncs->setColumns(funcColumns());
    grChosen->setDataSet(&cdsChosen);
    grChosen->setColumns(funcColumns());
    connect(btAdd, &QPushButton::clicked, this, [this] { addCurrent(); });
    connect(btAddAll, &QPushButton::clicked, this, [this] { addAll(); });
    connect(btRemove, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(btRemoveAll, &QPushButton::clicked, this, [this] { removeAll(); });
    connect(grFuncs, &DataGrid::rowActivated, this, [this] { addCurrent(); });
    connect(grChosen, &DataGrid::rowActivated, this, [this] { removeCurrent(); });
    updateButtons();
    // Must follow the creation of the object lists, since loading puts objects into them.
    if (PermitsShown())
        loadPermits();
}

TBus_Func_Form::~TBus_Func_Form() = default;

void TBus_Func_Form::loadPermits()
{
    // Both flags are set so that one dataset holds every permit of the group in this business,
    // which lets savePermits compare and apply them together.
    openPermits(cdsPermits, m_group, m_business, true, true);
    // savePermits fills these fields in the rows it appends, so they must be writable.
    for (const QString& field : {QStringLiteral("id_Group"), QStringLiteral("id_business"), QStringLiteral("id_Acc"),
             QStringLiteral("id_Acc_Group"), QStringLiteral("id_ContrAgent"), QStringLiteral("id_CAGroup")})
        cdsPermits.setFieldReadOnly(field, false);
    // A row that names no object is not listed, and savePermits later deletes it because its pair
    // of null and 0 matches nothing.
    cdsPermits.forEachRow([this](const RecordRef& r) {
        const auto [object, id] = permitObject(r);
        if (!object)
            return;
        // The index must agree with the order of kPermitTabs: accounts at 0, counterparties at 1.
        const int tab = object->kind == ObjKind::ContrAgent || object->kind == ObjKind::ContrAgentGroup ? 1 : 0;
        objLists[tab]->AddObj(int(object->kind), id);
    });
}

// Every permit whose object left its list is deleted; every listed object
// without a permit gets one in the business, for the group.
void TBus_Func_Form::savePermits()
{
    // Ids come back per kind as comma-separated text, so "3,17" for accounts gives two pairs. The
    // kind is part of the pair because an account and a counterparty may share a number.
    QList<std::pair<const PermitObject*, int>> listed;
    for (int i = 0; i < 2; ++i)
        for (const PermitObject& o : tabObjects(kPermitTabs[i]))
            for (const QString& id : objLists[i]->GetObjIDList(int(o.kind)).toString().split(u',', Qt::SkipEmptyParts))
                listed.append({&o, id.toInt()});
    // Also removes duplicates. With permits for accounts 3, 3 and 8 and a list of 3 and 9, the
    // first 3 is kept, the second 3 and 8 are deleted, and 9 is appended.
    QSet<std::pair<const PermitObject*, int>> kept;
    cdsPermits.checkBrowseMode();
    cdsPermits.first();
    while (!cdsPermits.eof()) {
        const auto object = permitObject(cdsPermits.currentRecord());
        if (listed.contains(object) && !kept.contains(object)) {
            kept.insert(object);
            // The cursor advances only past kept rows; the loop relies on a deletion leaving it on
            // the row that followed.
            cdsPermits.next();
        } else {
            cdsPermits.deleteRecord();
        }
    }
    for (const auto& [object, id] : std::as_const(listed)) {
        if (kept.contains({object, id}))
            continue;
        cdsPermits.append();
        cdsPermits.setValue(u"id_Group", m_group);
        cdsPermits.setValue(u"id_business", m_business);
        // Only the field of the object's own kind is filled, because permitObject tells kinds
        // apart by which field is set.
        cdsPermits.setValue(QString::fromLatin1(object->field), id);
        cdsPermits.post();
    }
    // Skips the server call when the lists match the stored permits.
    if (!cdsPermits.hasChanges())
        return;
    const ApplyResult result = cdsPermits.applyUpdates(0);
    if (result.errorCount > 0 || !result.errors.isEmpty())
        throw UserError(QStringLiteral("Ошибка при сохранении")
            + (result.errors.isEmpty() ? QString() : QStringLiteral(":\n") + result.errors.first().message));
}

// Moves the current row by copying it and then deleting the source. An empty source is ignored,
// which covers activation in an empty grid.
void TBus_Func_Form::moveRow(ClientDataSet& from, ClientDataSet& to)
{
    if (from.isEmpty())
        return;
    const QVariant func = from.value(u"id_Func");
    const QVariant name = from.value(u"FuncName");
    to.append();
    to.setValue(u"id_Func", func);
    to.setValue(u"FuncName", name);
    // The flag follows the direction: 1 when the row enters the chosen list, 0 when it goes back.
    to.setValue(u"Has", &to == &cdsChosen ? 1 : 0);
    to.setValue(u"id_Business", m_business);
    to.setValue(u"id_Group", m_group);
    to.post();
    // Deleted last, so the function stays in its old list if posting the copy throws.
    from.deleteRecord();
}

void TBus_Func_Form::addCurrent()
{
    moveRow(cdsFuncs, cdsChosen);
    updateButtons();
}

void TBus_Func_Form::addAll()
{
    // Ends because each moveRow call takes one row out of the source.
    while (!cdsFuncs.isEmpty())
        moveRow(cdsFuncs, cdsChosen);
    updateButtons();
}

void TBus_Func_Form::removeCurrent()
{
    moveRow(cdsChosen, cdsFuncs);
    updateButtons();
}

void TBus_Func_Form::removeAll()
{
    while (!cdsChosen.isEmpty())
        moveRow(cdsChosen, cdsFuncs);
    updateButtons();
}

// Every move must end here, since it can empty one list and fill the other.
void TBus_Func_Form::updateButtons()
{
    btAdd->setEnabled(!cdsFuncs.isEmpty());
    btAddAll->setEnabled(!cdsFuncs.isEmpty());
    btRemove->setEnabled(!cdsChosen.isEmpty());
    btRemoveAll->setEnabled(!cdsChosen.isEmpty());
}

bool TBus_Func_Form::save()
{
    // Rights and permits are written within one server transaction, and an error in either is
    // thrown out of the callback so that they are not treated as saved.
    return SaveInServerTrans(this, [this] {
        // Settles a row still being edited before changes are counted.
        cdsChosen.checkBrowseMode();
        if (cdsChosen.hasChanges()) {
            const ApplyResult result = cdsChosen.applyUpdates(0);
            if (result.errorCount > 0 || !result.errors.isEmpty())
                throw UserError(QStringLiteral("Ошибка при сохранении прав")
                    + (result.errors.isEmpty() ? QString() : QStringLiteral(":\n") + result.errors.first().message));
        }
        if (PermitsShown())
            savePermits();
    });
}

// True means the rights are already stored, as the dialog is accepted only after a successful
// save; callers then just reread.
bool EditGroupRights(int group, int business)
{
    TBus_Func_Form form(group, business, AdminDialogOwner());
    return ExecModal(form) == QDialog::Accepted;
}

} // namespace qrt::client
