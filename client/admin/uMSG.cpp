/*
 * Shows user messages in a filtered list and edits one message in a card window of its own. The
 * list turns its dates and three menus into query parameters in RefreshList and opens cards
 * through ShowMSGProp; a card reports the saved id through a callback, which refreshes the list
 * and stands on that message. What the card lets the user edit follows from three facts: closed,
 * read, and responder functions unlocked by the shortcut. Server calls answer with a number, and
 * an answer that means failure becomes a UserError. LoadChoices has to run before the first
 * RefreshList for the stored filters to count.
 */
#include "uMSG.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "ListWindow.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "uDM.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Serves as window name, as key of the list's stored state and as the registry branch of the
// filter choices.
const QString kMsgListName = QStringLiteral("TSMGList");
const QString kMsgDateFormat = QStringLiteral("yyyy-MM-dd hh:mm");
const QString kSaveFailed = QStringLiteral("Ошибка при сохранении свойств");
const QString kResponderKey = QStringLiteral("Ctrl+Alt+F1");
const QString kAll = QStringLiteral("Все");
// The text columns, which wrap.
const QStringList kWrappedFields{
    QStringLiteral("FIO"), QStringLiteral("Body"), QStringLiteral("StateName"), QStringLiteral("RepBody")};
// Room around a cell's text.
constexpr int kCellMargin = 6;

bool askMarkRead(QWidget* owner)
{
    return DialogService::confirm(QStringLiteral("Подтвердите прочтение"), QStringLiteral("Пометить как прочтенную?"),
        true, QMessageBox::Question, owner);
}

// A null date gives an empty string, so an open message has an empty closing date.
QString dateText(const QVariant& value)
{
    return isNullish(value) ? QString() : value.toDateTime().toString(kMsgDateFormat);
}

} // namespace

// --- the list ---------------------------------------------------------------

TfMSG::TfMSG(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsMSG"), QStringLiteral("id_Msg"));
    setColumns({ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Дата"), 110, kMsgDateFormat),
        ListColumn(QStringLiteral("FIO"), QStringLiteral("Сотрудник"), 150),
        ListColumn(QStringLiteral("Body"), QStringLiteral("Текст"), 300),
        ListColumn(QStringLiteral("WasRead"), QStringLiteral("Прочитано"), 70),
        ListColumn(QStringLiteral("StateName"), QStringLiteral("Статус"), 100),
        ListColumn(QStringLiteral("RepBody"), QStringLiteral("Ответ"), 300),
        ListColumn(QStringLiteral("DateClose"), QStringLiteral("Дата закрытия"), 110, kMsgDateFormat)});

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The list starts with the last week, today and the seven days before it. A changed date or
    // menu choice takes effect at the next RefreshList.
    edFrom = new QDateEdit(QDate::currentDate().addDays(-7), bar);
    edTo = new QDateEdit(QDate::currentDate(), bar);
    for (QDateEdit* e : {edFrom, edTo})
        e->setCalendarPopup(true);
    row->addWidget(new QLabel(QStringLiteral("Дата с"), bar));
    row->addWidget(edFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), bar));
    row->addWidget(edTo);
    // The order of the items matters here and in the two menus below: RefreshList works with the
    // position of the checked item, and "Все" must stay last. LoadChoices looks the stored values
    // up by the object names, so a renamed item loses its stored choice.
    btRead = choiceButton(QStringLiteral("Прочитано"),
        {{QStringLiteral("miNotRead"), QStringLiteral("Не прочитанные")},
            {QStringLiteral("miRead"), QStringLiteral("Прочитанные")}, {QStringLiteral("miAll_Read"), kAll}},
        m_read);
    btAuthor = choiceButton(QStringLiteral("Автор"),
        {{QStringLiteral("miSelf"), QStringLiteral("Только свои")}, {QStringLiteral("miAllUser"), kAll}}, m_author);
    btClosed = choiceButton(QStringLiteral("Закрыта"),
        {{QStringLiteral("miClosed"), QStringLiteral("Закрытые")},
            {QStringLiteral("miNonClised"), QStringLiteral("Не закрытые")}, {QStringLiteral("miAll_Closed"), kAll}},
        m_closed);
    for (QToolButton* b : {btRead, btAuthor, btClosed})
        row->addWidget(b);
    row->addStretch();
    addTopWidget(bar);

    // The row actions depend on this, since without an open, filled data set there is no current
    // message to take an id from.
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    addListAction(QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { openCard(-1); });
    addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { openCard(int(currentValue(u"id_Msg").toLongLong())); }, hasRows, true);
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { RefreshList(); });
    addListAction(QStringLiteral("aExcel"), QStringLiteral("В Excel"), [this] {
        setEnabled(false);
        // The guard enables the frame again even if the export throws.
        const auto restore = qScopeGuard([this] { setEnabled(true); });
        GridEhToExcel(*grid(), QStringLiteral("Сообщения"));
    });
    // Only an unread message can be marked. The action is created hidden, and showResponderActions
    // reveals it.
    aRead = addListAction(
        QStringLiteral("aRead"), QStringLiteral("Прочитано"), [this] { markRead(); },
        [this, hasRows] { return hasRows() && !dataSet()->asBoolean(u"WasRead"); });
    aRead->setVisible(false);
    auto* key = new QShortcut(QKeySequence(kResponderKey), this);
    connect(key, &QShortcut::activated, this, [this] { showResponderActions(); });

    // Wider text columns make rows shorter.
    connect(grid()->view()->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitRowHeights(); });

    // Messages not yet read are bold.
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (cell.record.asBoolean(u"WasRead"))
            return;
        QFont font;
        font.setBold(true);
        style.font = font;
    });
}

TfMSG::~TfMSG()
{
    // An exception leaving a destructor would end the program, so a failed write of the choices is
    // dropped here.
    try {
        saveChoices();
    } catch (...) {
    }
}

// Builds a button with a menu of mutually exclusive items and hands the action group out through
// the reference. The last item starts checked, so a filter without a stored choice lets everything
// through.
QToolButton* TfMSG::choiceButton(
    const QString& caption, const QList<std::pair<QString, QString>>& items, QActionGroup*& group)
{
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    group = new QActionGroup(button);
    for (const auto& [name, text] : items) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        a->setCheckable(true);
        group->addAction(a);
    }
    group->actions().constLast()->setChecked(true); // "Все"
    button->setMenu(menu);
    // The lambda copies the group pointer itself, not the reference parameter, so it stays usable
    // after the return. The signal comes from a user's pick but not from setChecked, which is why
    // LoadChoices calls showChoice itself.
    connect(group, &QActionGroup::triggered, button, [button, group] { showChoice(button, group); });
    return button;
}

// The caption is red while the choice is not "Все".
void TfMSG::showChoice(QToolButton* button, const QActionGroup* group)
{
    QPalette palette = button->palette();
    const bool all = group->checkedAction() == group->actions().constLast();
    palette.setColor(QPalette::ButtonText, all ? QApplication::palette().color(QPalette::ButtonText) : Qt::red);
    button->setPalette(palette);
}

// Setting m_choicesKey also enables saveChoices, so a frame that never loaded its choices writes
// none. An item is checked if its stored value is "True" in any letter case; with no such value
// "Все" stays checked, and with several in one menu the last wins, as the group is exclusive.
void TfMSG::LoadChoices(const QString& hostName)
{
    m_choicesKey = QString::fromLatin1(kRegRoot) + hostName + QStringLiteral("\\pmOperFilter");
    const RegKey key(m_choicesKey);
    const std::pair<QToolButton*, QActionGroup*> menus[]
        = {{btRead, m_read}, {btAuthor, m_author}, {btClosed, m_closed}};
    for (const auto& [button, group] : menus) {
        for (QAction* a : group->actions())
            if (key.value(a->objectName()).toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
                a->setChecked(true);
        showChoice(button, group);
    }
}

void TfMSG::saveChoices() const
{
    if (m_choicesKey.isEmpty())
        return;
    for (const QToolButton* b : {btRead, btAuthor, btClosed})
        SaveMenuChecks(b->menu(), m_choicesKey);
}

// The margin is taken off the width before wrapping and added to the height afterwards. With a
// width of 300 the text has 294 pixels; if it wraps to a height of 45, the row needs 51. A column
// narrower than the margin still gets a width of 1, and the loop stops once the maximum is
// reached.
int WrappedRowHeight(
    const QFontMetrics& metrics, const QList<std::pair<QString, int>>& textsInWidths, int least, int most)
{
    int height = least;
    for (const auto& [text, width] : textsInWidths) {
        const int room = std::max(1, width - kCellMargin);
        // A single line that fits needs no layout.
        if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= room)
            continue;
        const QRect r = metrics.boundingRect(QRect(0, 0, room, most * 4), Qt::TextWordWrap, text);
        height = std::max(height, r.height() + kCellMargin);
        if (height >= most)
            return most;
    }
    return height;
}

// Measures the shown wrapping columns for every record and sets the row heights. Record numbers
// and column positions in the model are used directly as row and column numbers of the view, so
// both orders must stay the same. A closed data set counts as zero rows.
void TfMSG::fitRowHeights()
{
    QTableView* view = grid()->view();
    view->setWordWrap(true);
    QHeaderView* rows = view->verticalHeader();
    const int least = rows->defaultSectionSize();
    QList<std::pair<int, QString>> columns;
    const QList<GridColumn>& all = grid()->model()->columns();
    for (int c = 0; c < all.size(); ++c)
        if (kWrappedFields.contains(all[c].field) && !view->isColumnHidden(c))
            columns.append({c, all[c].field});
    ClientDataSet& ds = *dataSet();
    const int count = ds.isActive() ? ds.recordCount() : 0;
    QList<std::pair<QString, int>> texts;
    for (int row = 0; row < count; ++row) {
        const RecordRef r = ds.recordAt(row);
        texts.clear();
        for (const auto& [column, field] : std::as_const(columns))
            texts.append({r.asString(field), view->columnWidth(column)});
        const int height = WrappedRowHeight(view->fontMetrics(), texts, least, kMaxRowHeight);
        // Only rows whose height really changes are resized, which spares the view needless layout
        // work while a column is being dragged.
        if (rows->sectionSize(row) != height)
            rows->resizeSection(row, height);
    }
}

// Gives the position in the menu, counted from 0. It would be -1 with nothing checked, but
// choiceButton checks an item and the exclusive group keeps one checked.
int TfMSG::choice(const QActionGroup* group)
{
    return int(group->actions().indexOf(group->checkedAction()));
}

// Remembers the current row and message before closing the data set, because both are gone once it
// is read again. The frame is disabled meanwhile, and the guard enables it again if the query
// throws.
void TfMSG::RefreshList(const QVariant& messageId)
{
    WaitCursor wait;
    setEnabled(false);
    const auto restore = qScopeGuard([this] { setEnabled(true); });
    const int row = dataSet()->isActive() ? dataSet()->recNo() : 0;
    const QVariant stand = isNullish(messageId) ? currentValue(u"id_Msg") : messageId;
    ClientDataSet& ds = *dataSet();
    ds.setParam(u"@DateFrom", DayBound(QDateTime(edFrom->date(), QTime(0, 0)), false));
    ds.setParam(u"@DateTo", DayBound(QDateTime(edTo->date(), QTime(0, 0)), true));
    const int read = choice(m_read);
    // Position 0 sends false, 1 sends true, and 2 ("Все") sends null.
    ds.setParam(u"@WasRead", read == 2 ? QVariant() : QVariant(read == 1));
    // "Закрытые" sends false, "Не закрытые" true.
    const int closed = choice(m_closed);
    ds.setParam(u"@Closed", closed == 2 ? QVariant() : QVariant(closed == 1));
    // "Только свои" is position 0 and sends the current user's id; otherwise the parameter is
    // null.
    ds.setParam(u"@id_User", choice(m_author) == 0 ? DM().id_User : QVariant());
    ds.close();
    ds.open();
    grid()->model()->clearMarks();
    // The message may have dropped out of the list, for example when it was marked as read under
    // "Не прочитанные". The row number then stands in: after row 5 of 10 vanishes, row 5 of the
    // remaining 9 becomes current; after row 10 vanishes, the last one does.
    if (isNullish(stand) || !ds.locate(QStringLiteral("id_Msg"), stand)) {
        if (row > 0 && row <= ds.recordCount())
            ds.setRecNo(row);
        else
            ds.last();
    }
    fitRowHeights();
    updateActions();
}

void TfMSG::showResponderActions()
{
    aRead->setVisible(true);
    updateActions();
}

// The server answers 1 for success; any other answer throws before the list is read again. Passing
// the id to RefreshList keeps the list on the same message if the filter still shows it.
void TfMSG::markRead()
{
    if (!askMarkRead(this))
        return;
    const QVariant id = currentValue(u"id_Msg");
    if (CallServer(QStringLiteral("MSG_SetWasRead"), {id, true}).toInt() != 1)
        throw UserError(QStringLiteral("Сообщение не помечено как прочтенное; причина записана в журнал сервера"));
    RefreshList(id);
}

void TfMSG::openCard(int messageId)
{
    // The card is a window of its own and can outlive this frame. QPointer turns null when the
    // frame is destroyed, so a later save leaves it alone.
    QPointer<TfMSG> self(this);
    ShowMSGProp(messageId, [self](int id) {
        if (self)
            self->RefreshList(id);
    });
}

void ShowMSGList()
{
    // The choices are loaded before the refresh, so that the first query already uses them.
    ShowListWindow<TfMSG>(kMsgListName, QStringLiteral("Сообщения"), 0, [](TfMSG* frame) {
        frame->loadState(kMsgListName);
        frame->LoadChoices(kMsgListName);
        frame->RefreshList();
    });
}

// --- the card ---------------------------------------------------------------

TfMSGProp::TfMSGProp(QWidget* parent)
    : TCardFrame(parent)
{
    edDate = new QLineEdit(this);
    edAuthor = new QLineEdit(this);
    mmBody = new QPlainTextEdit(this);
    edClosed = new QLineEdit(this);
    cbState = new QComboBox(this);
    mmReply = new QPlainTextEdit(this);
    // Both dates and the author are for display: they are not bound to the record, and showMessage
    // fills them.
    for (QLineEdit* e : {edDate, edAuthor, edClosed})
        e->setReadOnly(true);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Дата"), edDate);
    form->addRow(QStringLiteral("Автор"), edAuthor);
    form->addRow(QStringLiteral("Текст"), mmBody);
    form->addRow(QStringLiteral("Закрыто"), edClosed);
    form->addRow(QStringLiteral("Статус"), cbState);
    form->addRow(QStringLiteral("Ответ"), mmReply);
    bindField(QStringLiteral("Body"), mmBody, FieldAs::Plain);
    bindField(QStringLiteral("id_State"), cbState, FieldAs::ComboData);
    bindField(QStringLiteral("RepBody"), mmReply, FieldAs::Plain);
}

// Fills the status box before the record is loaded, so that the record's id_State has an entry to
// match. The box is cleared first because readClick loads the message a second time.
void TfMSGProp::LoadMessage(int messageId)
{
    ClientDataSet states;
    states.setSource(ServerProviders());
    states.setProviderName(QStringLiteral("dsMSGState"));
    states.open();
    cbState->clear();
    // The blank entry carries a null value and stands for a message without a status.
    cbState->addItem(QString(), QVariant());
    for (states.first(); !states.eof(); states.next())
        cbState->addItem(states.asString(u"StateName"), states.value(u"id_State"));
    loadRecord(QStringLiteral("dsMSGPr"), QStringLiteral("@id_Msg"), messageId);
    // An empty result is an error only for an existing id; a new message has nothing to find.
    if (!isNew() && record()->isEmpty())
        throw UserError(QStringLiteral("Сообщение не найдено"));
    showMessage();
}

// A new message counts as open. The cast is needed because record() cannot be called on a const
// object; the record is only read.
bool TfMSGProp::isClosed() const
{
    return !isNew() && !const_cast<TfMSGProp*>(this)->record()->isNull(u"DateClose");
}

bool TfMSGProp::wasRead() const
{
    return !isNew() && const_cast<TfMSGProp*>(this)->record()->asBoolean(u"WasRead");
}

// Derives the state of the controls from the record and m_responder, so it has to run again
// whenever either changes.
void TfMSGProp::showMessage()
{
    ClientDataSet& r = *record();
    edDate->setText(dateText(r.value(u"DateCreate")));
    edAuthor->setText(isNew() ? DM().FIO : r.asString(u"FIO"));
    edClosed->setText(dateText(r.value(u"DateClose")));
    // Once a message is read or closed, its text is fixed, for the responder as well.
    const bool textLocked = isClosed() || wasRead();
    mmBody->setReadOnly(textLocked);
    mmBody->setEnabled(!textLocked);
    // The answer has three states: editable for the responder of an open message, enabled but read
    // only for others while the message is open, and disabled once it is closed.
    const bool replyOpen = m_responder && !isClosed();
    mmReply->setReadOnly(!replyOpen);
    mmReply->setEnabled(replyOpen || !isClosed());
    cbState->setEnabled(replyOpen);
}

void TfMSGProp::unlockResponder()
{
    m_responder = true;
    showMessage();
}

// Takes the text from the controls, not the record, so edits not yet saved are printed too.
QStringList TfMSGProp::PrintLines() const
{
    const QString dashes(47, u'-');
    QStringList lines{QStringLiteral("Сообщение"), QStringLiteral("от %1 %2").arg(edAuthor->text(), edDate->text()),
        dashes, QString()};
    lines += mmBody->toPlainText().split(u'\n');
    const QString answer = mmReply->toPlainText();
    if (!answer.isEmpty())
        lines += QStringList{QStringLiteral("Ответ"), dashes, QString()} + answer.split(u'\n');
    return lines;
}

bool TfMSGProp::checkInput()
{
    // A text of blanks and line breaks alone counts as empty.
    if (mmBody->toPlainText().trimmed().isEmpty()) {
        DialogService::error(QString(), QStringLiteral("Не введено сообщение"), this);
        mmBody->setFocus();
        return false;
    }
    return true;
}

void TfMSGProp::updateRecord()
{
    TCardFrame::updateRecord();
    // No control is bound to WasRead, so a new record gets its value here.
    if (isNew())
        record()->setValue(u"WasRead", false);
}

// Returns the id of the stored message. The two server calls report differently: MSG_Add answers
// with the new id, or -1 for failure, while MSG_Edit answers 1 for success. A null answer text is
// sent as an empty string.
QVariant TfMSGProp::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant reply = r.isNull(u"RepBody") ? QVariant(QString()) : r.value(u"RepBody");
    if (isNew()) {
        const QVariant id = CallServer(QStringLiteral("MSG_Add"),
            {r.value(u"Body"), DM().id_User, false, QVariant(), reply, r.value(u"id_State")});
        if (id.toInt() == -1)
            throw UserError(kSaveFailed);
        return id;
    }
    const QVariant id = recordId();
    // Author, read mark and closing date go back as they stand in the record, since this card
    // saves changes to text, status and answer only.
    const QVariant answer = CallServer(QStringLiteral("MSG_Edit"),
        {id, r.value(u"Body"), r.value(u"id_User"), r.asBoolean(u"WasRead"), r.value(u"DateClose"), reply,
            r.value(u"id_State")});
    if (answer.toInt() != 1)
        throw UserError(kSaveFailed);
    return id;
}

// Builds the window, then loads the message. LoadMessage may throw for an unknown id; the
// exception then leaves the constructor, and ShowMSGProp shows no window.
TMSGProp::TMSGProp(int messageId, MessageSaved saved)
    : QDialog(nullptr)
    , m_frame(new TfMSGProp(this))
    , m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("MSGProp"));
    setWindowTitle(QStringLiteral("Сообщение"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame);
    auto* buttons = new QDialogButtonBox(this);
    btVisa = buttons->addButton(QStringLiteral("Завизировать"), QDialogButtonBox::ActionRole);
    btRead = buttons->addButton(QStringLiteral("Прочитано"), QDialogButtonBox::ActionRole);
    btPrint = buttons->addButton(QStringLiteral("Печатать"), QDialogButtonBox::ActionRole);
    btOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btVisa->setVisible(false);
    btRead->setVisible(false);
    btOk->setDefault(true);
    layout->addWidget(buttons);
    // The box's own accepted signal is not connected, so "OK" closes the window only when okClick
    // finds that the save succeeded. The handlers may throw, and an exception must not escape from
    // a Qt slot, hence ActionGuard.
    connect(btOk, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(btVisa, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { visaClick(); }); });
    connect(btRead, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { readClick(); }); });
    connect(btPrint, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { printClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* key = new QShortcut(QKeySequence(kResponderKey), this);
    connect(key, &QShortcut::activated, this, [this] { unlockResponder(); });
    m_frame->LoadMessage(messageId);
    updateButtons();
}

// Without the responder functions "OK" needs a message that is open and unread; with them, open is
// enough, because the answer can still change after reading. "Прочитано" also needs a saved
// message, as a new one has no id to mark.
void TMSGProp::updateButtons()
{
    const bool open = !m_frame->isClosed();
    btOk->setEnabled(m_frame->responderUnlocked() ? open : (open && !m_frame->wasRead()));
    btVisa->setVisible(m_frame->responderUnlocked() && open);
    btRead->setEnabled(!m_frame->isNew() && !m_frame->wasRead() && open);
}

// For a closed message the frame stays locked; "Прочитано" appears but updateButtons keeps it
// disabled.
void TMSGProp::unlockResponder()
{
    if (!m_frame->isClosed())
        m_frame->unlockResponder();
    btRead->setVisible(true);
    updateButtons();
}

bool TMSGProp::save()
{
    if (!m_frame->checkCard() || !m_frame->saveCard())
        return false;
    // The callback is optional, and calling an empty std::function would throw.
    if (m_saved)
        m_saved(m_frame->recordId().toInt());
    return true;
}

void TMSGProp::okClick()
{
    if (save())
        accept();
}

// Saves the card first, so the answer is stored before the message is closed and a new message has
// an id by then. If the server refuses to close it, the saved changes remain and the window stays
// open. The list is told twice, after saving and after closing.
void TMSGProp::visaClick()
{
    if (!save())
        return;
    const QVariant id = m_frame->recordId();
    if (CallServer(QStringLiteral("MSG_SetClosed"), {id, QDateTime::currentDateTime()}).toInt() != 1)
        throw UserError(QStringLiteral("Сообщение не закрыто; причина записана в журнал сервера"));
    if (m_saved)
        m_saved(id.toInt());
    accept();
}

void TMSGProp::readClick()
{
    if (!askMarkRead(this))
        return;
    const QVariant id = m_frame->recordId();
    if (CallServer(QStringLiteral("MSG_SetWasRead"), {id, true}).toInt() != 1)
        throw UserError(QStringLiteral("Сообщение не помечено как прочтенное; причина записана в журнал сервера"));
    // Reading the message again brings in the new read mark, which locks the text and disables
    // "Прочитано".
    m_frame->LoadMessage(id.toInt());
    if (m_frame->responderUnlocked())
        m_frame->unlockResponder();
    updateButtons();
    if (m_saved)
        m_saved(id.toInt());
}

void TMSGProp::printClick()
{
    QFont font;
    font.setPointSize(10);
    PrintStringList(m_frame->PrintLines(), &font, QStringLiteral("Описание: ") + windowTitle());
}

// The window deletes itself when closed, so the returned pointer is valid only until then.
TMSGProp* ShowMSGProp(int messageId, MessageSaved saved)
{
    auto* card = new TMSGProp(messageId, std::move(saved));
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
    return card;
}

} // namespace qrt::client
