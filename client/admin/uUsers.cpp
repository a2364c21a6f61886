/*
 * Lists the system's users, optionally limited to one group, and edits a user's personal data,
 * password, flags and group membership in a card. ShowUsers opens the list as a standing window or
 * as a modal pick that returns the id and the full name. The list calls EditUserDetails, which
 * loads the card, runs the dialog and returns the saved id for the refresh. Most fields are bound
 * to the record, but the password, the passport date and three of the flags are moved by hand in
 * LoadUser and writeToServer, so a change to one of those must be made in both methods. Groups are
 * saved after the user, since they need the user's id.
 */
#include "uUsers.h"

#include "AdminCommon.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ListWindow.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "WindowHost.h"
#include "uDM.h"
#include "uListBoxesUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kUsersFormName = QStringLiteral("TUsersForm");

// Joins last, first and middle name with single spaces and skips an empty first or middle name, so
// that no double space appears: "Ivanov", "" and "Petrovich" give "Ivanov Petrovich".
QString userName(const ClientDataSet& ds)
{
    QString name = ds.asString(u"LastName");
    for (QStringView field : {QStringView(u"FirstName"), QStringView(u"MiddleName")})
        if (!ds.asString(field).isEmpty())
            name += QLatin1Char(' ') + ds.asString(field);
    return name;
}

} // namespace

// --- the list ---------------------------------------------------------------

TUsersFrame::TUsersFrame(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsUsers"), QStringLiteral("id_User"));
    QList<GridColumn> columns{ListColumn(QStringLiteral("LastName"), QStringLiteral("Фамилия"), 150),
        ListColumn(QStringLiteral("FirstName"), QStringLiteral("Имя"), 120),
        ListColumn(QStringLiteral("MiddleName"), QStringLiteral("Отчество"), 120),
        ListColumn(QStringLiteral("Login"), QStringLiteral("Логин"), 100)};
    // The column is added only for administrators, and before setColumns, which takes the finished
    // list.
    if (IsAdministrator())
        columns << ListColumn(QStringLiteral("id_UADM"), QStringLiteral("Админ"), 60);
    setColumns(columns);
    addNameFilter(QStringLiteral("LastName"), QStringLiteral("Фамилия:"));
    UpperCaseTyped(nameFilterEdit());
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editUser(-1); }, [this] { return !m_restricted; });
    // Depends on rows alone: a restricted list loses adding and deleting but can still open a
    // card.
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editUser(currentValue(u"id_User")); },
        hasRows, true);
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteUser(); },
        [this, hasRows] { return !m_restricted && hasRows(); });
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    // Shows the flag as a word when it is true and as blank when it is false or Null, so only
    // administrators stand out in the column.
    dataSet()->setTextHook(QStringLiteral("id_UADM"), [](const RecordRef&, const QVariant& value) {
        return !isNullish(value) && value.toBool() ? QStringLiteral("Да") : QString();
    });
    StrikeOutRows(grid(), QStringLiteral("Disabled"));
}

void TUsersFrame::setRestricted(bool restricted)
{
    m_restricted = restricted;
    updateActions();
}

void TUsersFrame::OpenUsers(const QVariant& group, const QVariant& stand)
{
    m_group = group;
    dataSet()->close();
    // Call type 1 lists users without a group and goes with a Null group id; call type 2 lists
    // those of the given group. Both parameters are set on every call, so a group from an earlier
    // opening does not linger.
    dataSet()->setParam(u"@CallType", isNullish(group) ? 1 : 2);
    dataSet()->setParam(u"@Id_Group", isNullish(group) ? QVariant() : group);
    openOn(stand);
    updateActions();
}

// The id -1 opens a card for a new user. The list is refreshed only after a save and moves to the
// id the card returned, so a new user becomes the current row.
void TUsersFrame::editUser(const QVariant& id)
{
    QVariant user = id;
    if (EditUserDetails(user, false))
        refreshKeepPos(user);
}

void TUsersFrame::deleteUser()
{
    if (!AskDeleteRecord(this))
        return;
    const QVariant n;
    // Operation 2 deletes. The argument list has the same length and order as in writeToServer:
    // nulls stand for the field values, and the last three places belong to the cbRelp, cbPPP and
    // cbAdmin flags.
    CallServer(QStringLiteral("SetUserDetail_2"),
        {2, currentValue(u"id_User"), n, n, n, n, n, n, n, n, n, n, n, n, n, n, n, true, true, true});
    refreshKeepPos();
}

bool ShowUsers(QVariant& id, QString& name, bool restricted, bool pick, bool toolBar)
{
    if (TListWindow::checkRightAndBringForward(kUsersFormName, kRightUsersAndGroups))
        return false;
    if (!pick) {
        auto* frame = new TUsersFrame;
        (new TListWindow(kUsersFormName, QStringLiteral("Пользователи"), frame))->showChild();
        // The restriction is set before OpenUsers, whose closing updateActions then works with the
        // right value of m_restricted.
        frame->setRestricted(restricted);
        frame->setToolBarVisible(toolBar);
        frame->loadState(kUsersFormName);
        frame->OpenUsers(QVariant(), id);
        return false;
    }
    auto* frame = new TUsersFrame;
    TListPick dialog(QStringLiteral("Пользователи"), frame);
    frame->setRestricted(restricted);
    frame->setToolBarVisible(toolBar);
    frame->OpenUsers(QVariant(), id);
    // Without a row there is nothing to return, so accepting an empty list is treated like a
    // cancel and leaves id and name as the caller passed them.
    if (ExecModal(dialog) != QDialog::Accepted || frame->dataSet()->isEmpty())
        return false;
    id = frame->currentValue(u"id_User");
    name = userName(*frame->dataSet());
    return true;
}

// --- the card ---------------------------------------------------------------

const QString TUserDetailsForm::kPasswordPlaceholder = QStringLiteral("**********");

TUserDetailsForm::TUserDetailsForm(QWidget* parent)
    : TCardFrame(parent)
{
    const auto line = [this](int length) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(length);
        return e;
    };
    edLastName = line(50);
    edFirstName = line(50);
    edMiddleName = line(50);
    edLogin = line(20);
    edPassword = line(20);
    edPassword->setEchoMode(QLineEdit::Password);
    edPspSeries = line(10);
    edPspNumber = line(10);
    edPspPlace = line(255);
    edPspAddr = line(255);
    edPspDate = new QDateEdit(this);
    // A QDateEdit cannot be empty, so its minimum date plays the part of "no date" and is
    // displayed as this text. It is a space because Qt ignores an empty special text and would
    // show 1900-01-01 instead.
    edPspDate->setSpecialValueText(QStringLiteral(" "));
    edPspDate->setMinimumDate(QDate(1900, 1, 1));
    edPspDate->setDate(edPspDate->minimumDate());
    edAddrReal = line(255);
    edPhones = line(255);
    edEmails = line(255);
    edOrgPost = line(254);
    cbDisabled = new QCheckBox(QStringLiteral("Заблокирован:"), this);
    cbRelp = new QCheckBox(QStringLiteral("Передавать на места"), this);
    cbPPP = new QCheckBox(QStringLiteral("Ограничить доступ к счетам и контрагентам"), this);
    cbAdmin = new QCheckBox(QStringLiteral("Админ"), this);
    // Hiding a box does not take it out of the save: writeToServer still sends its state, which is
    // the one LoadUser set from the record.
    cbPPP->setVisible(DM().config.DefB_APN <= 0);
    cbAdmin->setVisible(IsAdministrator());
    auto* adminKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F1")), this);
    connect(adminKey, &QShortcut::activated, cbAdmin, [this] { cbAdmin->setVisible(true); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Фамилия"), edLastName);
    form->addRow(QStringLiteral("Имя"), edFirstName);
    form->addRow(QStringLiteral("Отчество"), edMiddleName);
    form->addRow(QStringLiteral("Логин"), edLogin);
    form->addRow(QStringLiteral("Пароль"), edPassword);
    form->addRow(QStringLiteral("Серия паспорта"), edPspSeries);
    form->addRow(QStringLiteral("Номер паспорта"), edPspNumber);
    form->addRow(QStringLiteral("Кем выдан"), edPspPlace);
    form->addRow(QStringLiteral("Дата выдачи"), edPspDate);
    form->addRow(QStringLiteral("Адрес прописки"), edPspAddr);
    form->addRow(QStringLiteral("Адрес"), edAddrReal);
    form->addRow(QStringLiteral("Телефоны"), edPhones);
    form->addRow(QStringLiteral("E-mail"), edEmails);
    form->addRow(QStringLiteral("Должность"), edOrgPost);
    for (QCheckBox* c : {cbDisabled, cbRelp, cbPPP, cbAdmin})
        form->addRow(c);

    groups = new TChoiceLists(
        QStringLiteral("Участие в группах:"), QStringLiteral("Все группы"), QStringLiteral("Выбранные группы"), this);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(groups);

    bindField(QStringLiteral("LastName"), edLastName).logged(QStringLiteral("фамилия"));
    bindField(QStringLiteral("FirstName"), edFirstName).logged(QStringLiteral("имя"));
    bindField(QStringLiteral("MiddleName"), edMiddleName).logged(QStringLiteral("отчество"));
    bindField(QStringLiteral("Login"), edLogin).logged(QStringLiteral("логин"));
    bindField(QStringLiteral("PspSeries"), edPspSeries);
    bindField(QStringLiteral("PspNumber"), edPspNumber);
    bindField(QStringLiteral("PspPlace"), edPspPlace);
    bindField(QStringLiteral("PspAddr"), edPspAddr);
    bindField(QStringLiteral("AddrReal"), edAddrReal);
    bindField(QStringLiteral("Phones"), edPhones);
    bindField(QStringLiteral("Emails"), edEmails);
    bindField(QStringLiteral("OrgPost"), edOrgPost);
    bindField(QStringLiteral("Disabled"), cbDisabled, FieldAs::Check);
    // textEdited reports typing only, not setText, so the placeholder that LoadUser puts into the
    // box does not count as a new password.
    connect(edPassword, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
}

void TUserDetailsForm::LoadUser(const QVariant& id)
{
    setRecordParam(QStringLiteral("@CallType"), 1);
    loadRecord(QStringLiteral("dsGetUser"), QStringLiteral("@Id"), id);
    // An empty result is an error only for an existing id; a new user has no stored record to
    // find.
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Пользователь не найден"));
    const ClientDataSet& r = *record();
    // Flags a record lacks stay cleared.
    const auto flag = [&r](QStringView field) { return r.hasField(field) && r.asBoolean(field); };
    cbRelp->setChecked(flag(u"isRelp"));
    cbPPP->setChecked(flag(u"isPPP"));
    cbAdmin->setChecked(flag(u"id_UADM"));
    // A missing field and a Null both end as the minimum date, which the box shows as blank.
    // writeToServer turns that date back into Null, so an unknown date survives a load and a save.
    const QVariant date = r.hasField(u"PspDate") ? r.value(u"PspDate") : QVariant();
    edPspDate->setDate(isNullish(date) ? edPspDate->minimumDate() : date.toDate());
    // The stored password never travels: a placeholder stands for it.
    edPassword->setText(isNew() ? QString() : kPasswordPlaceholder);
    // Cleared on every load, so the flag speaks only of typing done since this user was shown.
    m_passwordTyped = false;
    loadGroups(id);
}

// Fills both sides of the group lists in two queries. Call type 2 brings the user's groups, added
// as chosen; call type 3 then adds the groups not yet seen as available. If 2 returns 4 and 3
// returns 4 and 6, then 4 appears only as chosen and 6 as available, which is why the order of the
// two matters.
void TUserDetailsForm::loadGroups(const QVariant& id)
{
    groups->clear();
    QSet<int> chosen;
    for (int callType : {2, 3}) {
        ClientDataSet ds;
        ds.setSource(ServerProviders());
        ds.setProviderName(QStringLiteral("dsGetUser"));
        ds.setParam(u"@Id", id);
        ds.setParam(u"@CallType", callType);
        ds.open();
        for (ds.first(); !ds.eof(); ds.next()) {
            const int group = int(ds.asInteger(u"Id_Group"));
            if (callType == 3 && chosen.contains(group))
                continue;
            groups->addEntry(ds.asString(u"Name"), group, callType == 2);
            chosen.insert(group);
        }
    }
}

// Last and first name are the only mandatory fields; login and password may be left blank.
bool TUserDetailsForm::checkInput()
{
    return MissingFieldsCheck(
        {{QStringLiteral("Фамилия"), edLastName}, {QStringLiteral("Имя"), edFirstName}}, kLightYellow, this);
}

// The base class describes the changes first. The password box is not bound to a field, so its
// change is added here, as a bare fact without the text typed.
void TUserDetailsForm::describeChanges(QStringList& lines)
{
    TCardFrame::describeChanges(lines);
    if (m_passwordTyped)
        lines << QStringLiteral("изменен пароль");
}

QVariant TUserDetailsForm::writeToServer()
{
    const ClientDataSet& r = *record();
    // An untouched box sends nothing: the stored password stays.
    const QVariant password = m_passwordTyped ? QVariant(edPassword->text()) : QVariant(QString());
    const QDate date = edPspDate->date();
    // The minimum date goes to the server as Null. Any other date is sent with a time of midnight,
    // which QDateTime uses when it gets an invalid QTime.
    const QVariant pspDate = date == edPspDate->minimumDate() ? QVariant() : QVariant(QDateTime(date, QTime()));
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    // The arguments are matched by position: first and middle name come before the last name here,
    // unlike the order on the card. The checkboxes without a binding are read from the widgets,
    // while Disabled comes from the record.
    const QVariant answer = CallServer(QStringLiteral("SetUserDetail_2"),
        {isNew() ? 0 : 1, id, r.value(u"FirstName"), r.value(u"MiddleName"), r.value(u"LastName"), r.value(u"Login"),
            password, r.value(u"PspSeries"), r.value(u"PspNumber"), r.value(u"PspPlace"), pspDate, r.value(u"PspAddr"),
            r.value(u"AddrReal"), r.value(u"Phones"), r.value(u"Emails"), r.value(u"OrgPost"),
            r.asBoolean(u"Disabled") ? 1 : 0, cbRelp->isChecked(), cbPPP->isChecked(), cbAdmin->isChecked()});
    const QVariant saved = isNew() ? answer : id;
    // For an insert this tests the server's answer, where Null converts to 0 and fails too. It
    // stands before SetUserGroups, so groups are not written for a user without an id.
    if (saved.toInt() <= 0)
        throw UserError(QStringLiteral("Сервер не сохранил пользователя"));
    // Sends the full set of chosen groups on every save, whether or not it was altered.
    CallServer(QStringLiteral("SetUserGroups"), {saved, groups->chosenIds()});
    return saved;
}

// The right is checked before the card is created. id is -1 for a new user and is replaced by the
// saved id only when the dialog is accepted; after a cancel the caller's value stands.
bool EditUserDetails(QVariant& id, bool readOnly)
{
    DM().CheckRight(kRightUsersAndGroups);
    auto* card = new TUserDetailsForm;
    TCardDialog dialog(card, WindowHost::mainWindow());
    dialog.setWindowTitle(id.toInt() == -1 ? QStringLiteral("Добавление нового пользователя системы")
                                           : QStringLiteral("Редактирование пользователя системы"));
    card->LoadUser(id);
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    id = card->recordId();
    return true;
}

} // namespace qrt::client
