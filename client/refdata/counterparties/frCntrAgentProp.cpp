/*
 * Edits one counterparty together with its contacts, comments and representatives. LoadCA fills
 * the record, the group selector and the detail lists for one id; on saving, the overridden hooks
 * check the name, copy the controls into the record, describe the changes and write to the server.
 * writeToServer sends the main record before the details, because new detail rows need its id. The
 * change logs of the details are merged separately in savedToServer, so a failed save keeps them
 * pending. The free functions and TCardDetails hold no counterparty-specific state and take
 * providers, key names and data sets from the caller.
 */
#include "frCntrAgentProp.h"

#include "ActionGuard.h"
#include "ChangeLog.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ListFrame.h"
#include "ServerAccess.h"
#include "frCAGroupSelect.h"
#include "frReprList.h"
#include "uCAContact.h"
#include "uComment.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

// The page calls the lambda for both adding and editing. A new contact starts blank, an existing
// one with the values of the current row; nullopt reports that the dialog was cancelled. The names
// in the returned pairs must match the data set's fields.
TDetailPage* MakeContactPage(ClientDataSet* contacts, QWidget* parent)
{
    auto* page = new TDetailPage(
        contacts, QStringLiteral("Удалить контактную информацию?"),
        [](const ClientDataSet& rows, bool isNew) -> std::optional<TDetailPage::RowValues> {
            TContact c;
            if (!isNew)
                c = {rows.asString(u"FIO"), rows.asString(u"Post"), rows.asString(u"Phone"), rows.asString(u"email")};
            if (!EditContact(c))
                return std::nullopt;
            return TDetailPage::RowValues{{QStringLiteral("FIO"), c.FIO}, {QStringLiteral("Post"), c.Post},
                {QStringLiteral("Phone"), c.Phone}, {QStringLiteral("email"), c.email}};
        },
        parent);
    page->grid()->setObjectName(QStringLiteral("dbgContact"));
    page->grid()->setColumns({ListColumn(QStringLiteral("FIO"), QStringLiteral("Контактное лицо"), 263),
        ListColumn(QStringLiteral("Post"), QStringLiteral("Должность"), 130),
        ListColumn(QStringLiteral("Phone"), QStringLiteral("Телефон")),
        ListColumn(QStringLiteral("email"), QStringLiteral("e-mail"))});
    return page;
}

TDetailPage* MakeCommentPage(ClientDataSet* comments, QWidget* parent)
{
    auto* page = new TDetailPage(
        comments, QStringLiteral("Удалить комментарий?"),
        [](const ClientDataSet& rows, bool isNew) -> std::optional<TDetailPage::RowValues> {
            // A new comment starts with type 0 and no text; the current row is read only when
            // editing, as the list may be empty when adding.
            int type = isNew ? 0 : int(rows.asInteger(u"CommentType"));
            QString text = isNew ? QString() : rows.asString(u"Comment");
            if (!EditComment(type, text, 255))
                return std::nullopt;
            return TDetailPage::RowValues{{QStringLiteral("CommentType"), type}, {QStringLiteral("Comment"), text},
                {QStringLiteral("id_User"), DM().id_User}};
        },
        parent);
    page->grid()->setObjectName(QStringLiteral("dbgComment"));
    SetupCommentGrid(page->grid());
    return page;
}

void TCardDetails::open(
    const QString& commentProvider, const QString& contactProvider, const QString& paramName, const QVariant& id)
{
    OpenDetailList(comments, commentProvider, paramName, id);
    OpenDetailList(contacts, contactProvider, paramName, id);
}

void TCardDetails::describeChanges(QStringList& lines)
{
    // Settles a row edit still in progress in both lists, so that hasChanges counts it as well.
    comments.checkBrowseMode();
    contacts.checkBrowseMode();
    if (comments.hasChanges())
        lines.append(QStringLiteral("изменены комментарии"));
    if (contacts.hasChanges())
        lines.append(QStringLiteral("изменены контактные данные"));
}

// The id is passed in because a new record has none until the server has created it. Comments go
// first; if they are refused, the contacts are not sent.
void TCardDetails::apply(const QString& keyField, const QVariant& id)
{
    ApplyDetailList(comments, keyField, id, QStringLiteral("Ошибка при сохранении списка комментариев"));
    ApplyDetailList(contacts, keyField, id, QStringLiteral("Ошибка при сохранении контактных данных"));
}

// Until this runs the change logs stay intact, so after a failed save the next attempt sends the
// same rows again.
void TCardDetails::merge()
{
    comments.mergeChangeLog();
    contacts.mergeChangeLog();
}

// QPlainTextEdit has no length limit of its own, so the text is cut after each change. With a
// limit of 2000, pasting 50 characters at the end of 1990 leaves the first 2000. The excess is
// always taken from the end, even when the insertion was further up.
QPlainTextEdit* LimitedTextEdit(QWidget* parent, int maxLength)
{
    auto* e = new QPlainTextEdit(parent);
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, maxLength] {
        const QString text = e->toPlainText();
        if (text.size() <= maxLength)
            return;
        // setPlainText would emit textChanged again and re-enter this handler; the blocker lasts
        // until the lambda returns.
        const QSignalBlocker block(e);
        e->setPlainText(text.left(maxLength));
        e->moveCursor(QTextCursor::End);
    });
    return e;
}

// Only the test trims: a text with content keeps its outer blanks, while one of blanks alone
// becomes Null.
QVariant TextOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

void ShowInsertMenu(QToolButton* button, const QStringList& texts, const std::function<void(const QString&)>& insert)
{
    QMenu menu(button);
    for (const QString& t : texts) {
        if (t.trimmed().isEmpty())
            continue;
        // A single ampersand in a menu text marks the shortcut letter, so it is doubled for
        // display: "R&D" is passed as "R&&D" and appears as "R&D". The action's data holds the
        // text without the doubling.
        QAction* a
            = menu.addAction(QStringLiteral("Вставить \"%1\"").arg(QString(t).replace(u'&', QStringLiteral("&&"))));
        a->setData(t);
    }
    // When all texts were blank there is nothing to offer and no menu opens. A menu closed without
    // a choice returns no action, and the callback is not run.
    if (menu.isEmpty())
        return;
    if (QAction* chosen = menu.exec(QCursor::pos()))
        insert(chosen->data().toString().remove(u'&').trimmed());
}

// --- the card -----------------------------------------------------------------------

TfCntrAgentProp::TfCntrAgentProp(QWidget* parent)
    : TCardFrame(parent)
{
    pcMain = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);

    auto* props = new QWidget(pcMain);
    auto* form = new QFormLayout(props);
    edName = new QLineEdit(props);
    btnInsert = new QToolButton(props);
    btnInsert->setText(QStringLiteral("<--"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(btnInsert);
    form->addRow(QStringLiteral("Наименование"), nameRow);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), props);
    form->addRow(cbShowInRoot);
    fCAGroupSelect1 = new TfCAGroupSelect(props);
    form->addRow(fCAGroupSelect1);
    mmAddr = LimitedTextEdit(props, 2000);
    mmDescr = LimitedTextEdit(props, 2000);
    form->addRow(QStringLiteral("Адрес"), mmAddr);
    form->addRow(QStringLiteral("Описание"), mmDescr);
    pcMain->addTab(props, QStringLiteral("Свойства"));

    // The pages work directly on the data sets inside m_details, so edits there are seen by
    // describeChanges and apply without copying.
    pgContact = MakeContactPage(&m_details.contacts, pcMain);
    pgComment = MakeCommentPage(&m_details.comments, pcMain);
    fReprList1 = new TfReprList(pcMain);
    pcMain->addTab(pgContact, QStringLiteral("Контакты"));
    pcMain->addTab(pgComment, QStringLiteral("Комментарии"));
    pcMain->addTab(fReprList1, QStringLiteral("Представители"));
    // Simple mode leaves only the first tab, the properties. The other pages are still created and
    // loaded, so the rest of the code need not test for their existence.
    if (TDM::instance() && DM().IsSimpleMode())
        for (int i = pcMain->count() - 1; i > 0; --i)
            pcMain->setTabVisible(i, false);

    connect(btnInsert, &QToolButton::clicked, this, [this] {
        ActionGuard::run(
            [this] { ShowInsertMenu(btnInsert, insertTexts(), [this](const QString& t) { insertName(t); }); });
    });

    bindField("Name", edName).asTyped().maxLength(255).required("Не введено наименование").logged("Наименование");
    logField("Disabled", "Заблокировать", false);
    bindField("ShowInRoot", cbShowInRoot, FieldAs::Check).logged("Отображать в первом уровне баланса", false);
    // This field and the two after it are logged without a bound control. The group's name reaches
    // the record through updateRecord.
    logField("CurrencyName", "Валюта");
    logField("BusinessName", "Бизнес");
    logField("CAGroupName", "Группа");
    bindField("Addr", mmAddr, FieldAs::Memo).logged("адрес", false);
    bindField("Descr", mmDescr, FieldAs::Memo).logged("описание", false);
}

void TfCntrAgentProp::LoadCA(const QVariant& id)
{
    pcMain->setCurrentIndex(0);
    loadRecord(QStringLiteral("dsCAProp"), QStringLiteral("@id_ContrAgent"), id);
    // An existing record sets the group and business of the selector. For a new one the selector
    // is left as it is, so a group set by the caller survives loading.
    if (!isNew()) {
        fCAGroupSelect1->setGroup(record()->value(u"id_CAGroup"), record()->asString(u"CAGroupName"));
        fCAGroupSelect1->SetBusiness(record()->value(u"id_business"));
    }
    m_details.open(
        QStringLiteral("dsCAComment"), QStringLiteral("dsCAContact"), QStringLiteral("@id_ContrAgent"), recordId());
    fReprList1->LoadReprList(QVariant(), recordId(), false, QVariant(), false, true);
}

QStringList TfCntrAgentProp::insertTexts() const
{
    // The selector starts with id -1, meaning no group; an empty string then takes the first
    // place, and ShowInsertMenu leaves it out.
    QStringList texts{fCAGroupSelect1->GetGroupID().toInt() >= 0 ? fCAGroupSelect1->GetGroupName() : QString()};
    if (const QClipboard* clip = QApplication::clipboard())
        texts.append(clip->text());
    return texts;
}

// Replaces the whole name; nothing of the previous text is kept.
void TfCntrAgentProp::insertName(const QString& text)
{
    edName->setText(text);
}

bool TfCntrAgentProp::checkInput()
{
    // The base check runs first, so the server is not asked about a name that already failed the
    // local rules.
    if (!TCardFrame::checkInput())
        return false;
    const QString name = edName->text();
    // The business is sent for a new counterparty only; an existing one sends 0 along with its
    // record id. An answer of -1 means the name is taken: the card stays open with the focus on
    // the name.
    const int business = isNew() ? m_business : 0;
    if (CallServer(QStringLiteral("UN_Check_CA_ContrAgent"), {business, name, recordId()}).toInt() == -1) {
        DialogService::error(QStringLiteral("Такое название категории уже существует"),
            QStringLiteral("Контрагент с таким названием уже существует. Измените его"), this);
        edName->setFocus();
        return false;
    }
    return true;
}

// Gives the three flags a definite value, since a new record has no server row to take them from.
// Disabled and isOwn have no control on this card.
void TfCntrAgentProp::initNew()
{
    record()->setValue(u"Disabled", false);
    record()->setValue(u"ShowInRoot", false);
    record()->setValue(u"isOwn", false);
}

// The base call copies the bound controls. The group selector is not bound, so its id, for the
// server call, and its name, for the change lines, are copied here.
void TfCntrAgentProp::updateRecord()
{
    TCardFrame::updateRecord();
    record()->setValue(u"id_CAGroup", fCAGroupSelect1->GetGroupID());
    record()->setValue(u"CAGroupName", fCAGroupSelect1->GetGroupName());
}

void TfCntrAgentProp::describeChanges(QStringList& lines)
{
    TCardFrame::describeChanges(lines);
    m_details.describeChanges(lines);
}

QVariant TfCntrAgentProp::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant business = isNew() ? QVariant(m_business) : r.value(u"id_business");
    // The selector's -1 and a Null both mean no group and are sent as Null; an id of 0 or more is
    // sent unchanged.
    const QVariant group
        = r.asInteger(u"id_CAGroup") < 0 || r.isNull(u"id_CAGroup") ? QVariant() : r.value(u"id_CAGroup");
    const QVariant addr = TextOrNull(r.asString(u"Addr"));
    const QVariant descr = TextOrNull(r.asString(u"Descr"));
    QVariant id = recordId();
    // The two calls report success differently: adding returns the new id or -1, editing returns 1
    // and anything else is a failure. Their argument lists differ too, as only the edit carries
    // the id and the Disabled flag, so a new field has to be added to both in the right place.
    if (isNew()) {
        id = CallServer(QStringLiteral("ContrAgentAdd"),
            {r.value(u"Name"), business, group, r.asBoolean(u"isOwn"), r.value(u"Id_Currency"), addr, descr,
                r.asBoolean(u"ShowInRoot")});
        if (id.toInt() == -1)
            throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    } else if (CallServer(QStringLiteral("ContrAgentEdit"),
                   {id.toInt(), r.value(u"Name"), business, group, r.asBoolean(u"isOwn"), r.asBoolean(u"Disabled"),
                       r.value(u"Id_Currency"), addr, descr, r.asBoolean(u"ShowInRoot")})
                   .toInt()
        != 1) {
        throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    }
    // Uses the id just returned for a new counterparty, not recordId. An exception raised above
    // skips this step, so details are never sent for a record that was refused.
    m_details.apply(QStringLiteral("id_ContrAgent"), id);
    return id;
}

// Merging inside writeToServer would be too early: an error later in the same save would leave
// rows marked as stored that are not.
void TfCntrAgentProp::savedToServer()
{
    m_details.merge();
}

} // namespace qrt::client
