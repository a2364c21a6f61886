/*
 * Lists the replicators and edits one of them together with its set of businesses. ShowReplicators
 * opens the list as a standing window or as a modal pick; the list opens the card through
 * EditReplicatorDetails and refreshes onto the returned id. The card loads in two stages, first
 * the record and then the businesses, and saves in the same order, because the businesses are
 * attached to an id that an insert only yields in its answer. A stored password is represented by
 * a placeholder, and a flag tells whether the user typed a new one.
 */
#include "uReplicators.h"

#include "ActionGuard.h"
#include "AdminCommon.h"
#include "DataGrid.h"
#include "ListWindow.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uDM.h"
#include "uListBoxesUtils.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kReplicatorsName = QStringLiteral("TReplicatorsForm");
constexpr int kRightReplicators = 14;
// What the password box shows for a stored password, which never travels.
const QString kStoredPassword = QStringLiteral("**********");

} // namespace

// --- the list ---------------------------------------------------------------

TReplicatorsFrame::TReplicatorsFrame(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsReplicators"), QStringLiteral("id_Replicator"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Имя"), 200),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Кратк. имя"), 80),
        ListColumn(QStringLiteral("Login"), QStringLiteral("Логин"), 100),
        ListColumn(QStringLiteral("DelPeriod"), QStringLiteral("Период очистки базы, дн."), 150)});
    addNameFilter(QStringLiteral("Name"), QStringLiteral("Имя:"));
    StrikeOutRows(grid(), QStringLiteral("Disabled"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editReplicator(-1); },
        [this] { return !m_readOnly; });
    // Editing depends on rows alone, so a read-only list can still open a card for viewing;
    // editReplicator passes m_readOnly on, and the OK button is disabled there.
    addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { editReplicator(currentValue(u"id_Replicator")); }, hasRows, true);
    addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteReplicator(); },
        [this, hasRows] { return hasRows() && !m_readOnly; });
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
}

void TReplicatorsFrame::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateActions();
}

void TReplicatorsFrame::OpenReplicators(const QVariant& business, const QVariant& stand)
{
    // A null business is sent as -1; other values, zero included, go through unchanged.
    dataSet()->setParam(u"@Id_Business", isNullish(business) ? QVariant(-1) : business);
    openOn(stand);
    updateActions();
}

// The list is refreshed only after a save, onto the id the card returned; a cancelled card leaves
// the rows and the position as they are.
void TReplicatorsFrame::editReplicator(const QVariant& id)
{
    QVariant replicator = id;
    if (EditReplicatorDetails(replicator, m_readOnly))
        refreshKeepPos(replicator);
}

void TReplicatorsFrame::deleteReplicator()
{
    if (!AskDeleteRecord(this))
        return;
    const QVariant n;
    // Operation 2 deletes, with nulls in the places of the values that writeToServer sends. An
    // answer of -1 reports a refusal and is raised as an error before the refresh.
    if (CallServer(QStringLiteral("SetReplicatorDetail"), {2, currentValue(u"id_Replicator"), n, n, n, n, n, n}).toInt()
        == -1)
        throw UserError(QStringLiteral("Сервер не удалил репликатор; причина записана в журнал сервера"));
    refreshKeepPos();
}

// Returns true only for an accepted modal pick with a row to take; in the other cases id and name
// stay untouched. For a standing window id serves just as the row to stand on.
bool ShowReplicators(const QVariant& business, QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal)
{
    DM().CheckRight(kRightReplicators);
    if (!modal && TListWindow::bringForward(kReplicatorsName))
        return false;
    auto* frame = new TReplicatorsFrame;
    if (!modal) {
        (new TListWindow(kReplicatorsName, QStringLiteral("Репликаторы"), frame))->showChild();
        frame->setReadOnly(readOnly);
        frame->setToolBarVisible(showToolbar);
        // The saved state is loaded only for the standing window, under the window's own name and
        // before the rows are opened; the modal pick does not load it.
        frame->loadState(kReplicatorsName);
        frame->OpenReplicators(business, id);
        return false;
    }
    TListPick dialog(QStringLiteral("Репликаторы"), frame);
    frame->setReadOnly(readOnly);
    frame->setToolBarVisible(showToolbar);
    frame->OpenReplicators(business, id);
    if (ExecModal(dialog) != QDialog::Accepted || frame->dataSet()->isEmpty())
        return false;
    id = frame->currentValue(u"id_Replicator");
    name = frame->dataSet()->asString(u"Name");
    return true;
}

// --- the card ---------------------------------------------------------------

TReplicatorDetailForm::TReplicatorDetailForm(QWidget* parent)
    : TCardFrame(parent)
{
    const auto line = [this](int length) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(length);
        return e;
    };
    edName = line(50);
    edShortName = line(5);
    edLogin = line(20);
    edPassword = line(20);
    edPassword->setEchoMode(QLineEdit::Password);
    edDelPeriod = new QSpinBox(this);
    edDelPeriod->setRange(0, 1000000);
    cbDisabled = new QCheckBox(QStringLiteral("Заблокировано:"), this);
    auto* common = new QGroupBox(QStringLiteral("Общие данные:"), this);
    auto* form = new QFormLayout(common);
    form->addRow(QStringLiteral("Имя:"), edName);
    form->addRow(QStringLiteral("Кратк. имя:"), edShortName);
    form->addRow(QStringLiteral("Логин:"), edLogin);
    form->addRow(QStringLiteral("Пароль:"), edPassword);
    form->addRow(QStringLiteral("Период очистки\nбазы, дней:"), edDelPeriod);
    form->addRow(cbDisabled);

    businesses = new TChoiceLists(QStringLiteral("Бизнесы репликатора:"), QStringLiteral("Все бизнесы "),
        QStringLiteral("Выбранные бизнесы "), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(common);
    layout->addWidget(businesses);
    // The period and the password are not bound to record fields: LoadReplicator fills these two
    // boxes by hand and writeToServer reads them from the widgets.
    bindField(QStringLiteral("Name"), edName).logged(QStringLiteral("имя"));
    bindField(QStringLiteral("ShortName"), edShortName).logged(QStringLiteral("краткое имя"));
    bindField(QStringLiteral("Login"), edLogin).logged(QStringLiteral("логин"));
    bindField(QStringLiteral("Disabled"), cbDisabled, FieldAs::Check).logged(QStringLiteral("блокировка"));
    // textEdited fires for the user's typing but not for setText, so putting the placeholder into
    // the box does not mark the password as changed.
    connect(edPassword, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
}

void TReplicatorDetailForm::LoadReplicator(const QVariant& id)
{
    setRecordParam(QStringLiteral("@CallType"), 1);
    loadRecord(QStringLiteral("dsGetReplicatorInfo"), QStringLiteral("@Id"), id);
    // Only an existing id must yield a record. The check comes before the fields are read and ends
    // the load before the dialog is shown.
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Репликатор не найден"));
    edDelPeriod->setValue(isNew() ? 0 : int(record()->asInteger(u"DelPeriod")));
    edPassword->setText(isNew() ? QString() : kStoredPassword);
    // Reset on each load, so typing done for an earlier record cannot send a password for this
    // one.
    m_passwordTyped = false;
    businesses->clear();
    QSet<int> seen;
    // Call type 2 must come first: its businesses enter as chosen, and seen then drops their
    // repeats from call type 3. If 2 returns 7 and 3 returns 7 and 9, then 7 is added once as
    // chosen and 9 as not chosen. In the reverse order 7 would land among the unchosen.
    for (int callType : {2, 3}) {
        ClientDataSet ds;
        ds.setSource(ServerProviders());
        ds.setProviderName(QStringLiteral("dsGetReplicatorInfo"));
        ds.setParam(u"@Id", id);
        ds.setParam(u"@CallType", callType);
        ds.open();
        for (ds.first(); !ds.eof(); ds.next()) {
            const int business = int(ds.asInteger(u"Id_Business"));
            if (seen.contains(business))
                continue;
            seen.insert(business);
            businesses->addEntry(ds.asString(u"Name"), business, callType == 2);
        }
    }
}

// All four text fields are mandatory. The password box of a new replicator starts blank, so a
// password has to be typed for it; the period needs no check because a spin box always holds a
// number within its range.
bool TReplicatorDetailForm::checkInput()
{
    // The placeholder of a stored password counts as filled.
    return MissingFieldsCheck(
        {{QStringLiteral("Пароль"), edPassword}, {QStringLiteral("Логин"), edLogin},
            {QStringLiteral("Краткое наименование"), edShortName}, {QStringLiteral("Наименование"), edName}},
        Qt::red, this);
}

QVariant TReplicatorDetailForm::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    // An untouched password box sends nothing: the stored password stays.
    const QVariant password = m_passwordTyped ? QVariant(edPassword->text()) : QVariant(QString());
    // The arguments are positional, with 0 for insert and 1 for update in front. The period is
    // taken from the spin box and sent as a double.
    const QVariant answer = CallServer(QStringLiteral("SetReplicatorDetail"),
        {isNew() ? 0 : 1, id, r.value(u"Name"), r.value(u"ShortName"), r.value(u"Login"), password,
            double(edDelPeriod->value()), r.asBoolean(u"Disabled")});
    if (answer.toInt() == -1)
        throw UserError(QStringLiteral("Сервер не сохранил репликатор; причина записана в журнал сервера"));
    // An insert has no id until the server answers, so its answer becomes the id for the next
    // call.
    const QVariant saved = isNew() ? answer : id;
    // Runs for updates as well as inserts, and only once the replicator itself was accepted. It
    // sends the ids now on the chosen side, not the differences from what was loaded.
    CallServer(QStringLiteral("SetReplBusiness"), {saved, businesses->chosenIds()});
    return saved;
}

bool EditReplicatorDetails(QVariant& id, bool readOnly, int)
{
    auto* card = new TReplicatorDetailForm;
    TCardDialog dialog(card, AdminDialogOwner());
    dialog.setWindowTitle(id.toInt() == -1 ? QStringLiteral("Добавление нового репликатора")
                                           : QStringLiteral("Редактирование репликатора"));
    // Loading may throw when the replicator is not found, in which case the dialog never runs and
    // the caller's id is unchanged.
    card->LoadReplicator(id);
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    // After an insert this replaces the caller's -1 with the new id, which the list uses to find
    // the row.
    id = card->recordId();
    return true;
}

} // namespace qrt::client
