/*
 * Moves values between a one-record data set and the controls of a card, driven by the list of
 * fields the card declares. Loading opens the provider, adds a row when the id is -1, and shows
 * each bound field. OK in the dialog runs confirmCard, which checks, posts and lists changes, and
 * then saveCard, which posts again and calls writeToServer inside a server transaction. The id
 * held by the card decides between new and existing, and it changes only after the transaction has
 * succeeded, so a refused card can be saved again as it stands.
 */
#include "CardFrame.h"

#include "ActionGuard.h"
#include "AppErrorLog.h"
#include "ChangeLog.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "SharedHelpers.h"
#include "uDM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

CardField::CardField(QString field, QWidget* control, FieldAs as)
    : m_field(std::move(field))
    , m_control(control)
    , m_as(as)
{
}

CardField& CardField::required(const QString& text)
{
    m_required = text;
    return *this;
}

CardField& CardField::logged(const QString& caption, bool detailed, const QString& format)
{
    m_caption = caption;
    m_detailed = detailed;
    m_logFormat = format;
    return *this;
}

// Acts on a line edit only; for another kind of control the call changes nothing.
CardField& CardField::maxLength(int length)
{
    if (auto* edit = qobject_cast<QLineEdit*>(m_control))
        edit->setMaxLength(length);
    return *this;
}

CardField& CardField::asTyped()
{
    m_trim = false;
    return *this;
}

CardField& CardField::keepShown()
{
    m_keepShown = true;
    return *this;
}

CardField& CardField::format(const QString& numberFormat)
{
    m_format = numberFormat;
    return *this;
}

// Combo boxes, check boxes and a null control all give an empty text here, so callers handle those
// kinds themselves.
QString CardField::controlText() const
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(m_control))
        return edit->text();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(m_control))
        return memo->toPlainText();
    return QString();
}

// A text as the record keeps it: Null when blank, trimmed unless kept as typed.
QVariant CardField::typedValue() const
{
    const QString text = controlText();
    if (text.trimmed().isEmpty())
        return QVariant();
    // Only Text is trimmed: "  ab " is stored as "ab" for Text but unchanged for Memo. Blanks
    // alone have already become Null for both.
    return m_trim && m_as == FieldAs::Text ? QVariant(text.trimmed()) : QVariant(text);
}

void CardField::show(const ClientDataSet& record) const
{
    // Null when the control is not a line edit. Text, Integer and Number use it unchecked, so they
    // must be bound to a QLineEdit; Memo and Plain accept either editor.
    auto* edit = qobject_cast<QLineEdit*>(m_control);
    const bool null = record.isNull(m_field);
    switch (m_as) {
    case FieldAs::Text:
        edit->setText(m_trim ? record.asString(m_field).trimmed() : record.asString(m_field));
        break;
    case FieldAs::Memo:
    case FieldAs::Plain:
        if (edit)
            edit->setText(record.asString(m_field));
        else
            static_cast<QPlainTextEdit*>(m_control)->setPlainText(record.asString(m_field));
        break;
    case FieldAs::Integer:
        edit->setText(null ? QString() : QString::number(record.asInteger(m_field)));
        break;
    case FieldAs::Number:
        edit->setText(null ? QString() : formatNumber(m_format, record.asFloat(m_field)));
        break;
    case FieldAs::ComboData: {
        auto* combo = static_cast<QComboBox*>(m_control);
        // Null selects the first item. A value the list does not hold gives -1 from findData,
        // which the next line raises to 0, so it selects the first item too.
        const int index = null ? 0 : combo->findData(record.value(m_field));
        combo->setCurrentIndex(std::max(index, 0));
        break;
    }
    case FieldAs::Check:
        static_cast<QCheckBox*>(m_control)->setChecked(record.asBoolean(m_field));
        break;
    case FieldAs::ComboText:
    case FieldAs::RecordOnly:
        break;
    }
}

void CardField::update(ClientDataSet& record) const
{
    const QString text = controlText().trimmed();
    switch (m_as) {
    case FieldAs::Text:
    case FieldAs::Memo:
        // With keepShown, a stored " ab " displayed as "ab" compares equal and is not rewritten;
        // otherwise merely opening and confirming the card would count as a change of the field.
        if (!m_keepShown || record.asString(m_field).trimmed() != text)
            record.setValue(m_field, typedValue());
        break;
    case FieldAs::Plain:
        record.setValue(m_field, controlText());
        break;
    case FieldAs::Integer:
        record.setValue(m_field, text.isEmpty() ? QVariant() : QVariant(text.toInt()));
        break;
    case FieldAs::Number:
        record.setValue(m_field, text.isEmpty() ? QVariant() : QVariant(TextToFloatAny(text)));
        break;
    case FieldAs::ComboData:
        record.setValue(m_field, static_cast<QComboBox*>(m_control)->currentData());
        break;
    case FieldAs::ComboText:
        record.setValue(m_field, static_cast<QComboBox*>(m_control)->currentText());
        break;
    case FieldAs::Check:
        record.setValue(m_field, static_cast<QCheckBox*>(m_control)->isChecked());
        break;
    case FieldAs::RecordOnly:
        break;
    }
}

void CardField::describe(const ClientDataSet& record, QStringList& lines) const
{
    if (!m_caption.isEmpty())
        LogFieldChange(record, m_field, m_caption, lines, m_detailed, m_logFormat);
}

QWidget* CardField::missing() const
{
    if (m_required.isEmpty())
        return nullptr;
    // A combo bound by data is judged by the data of its item, not by its visible text, so an item
    // such as a "none" line with Null data counts as empty. The other kinds are judged by
    // controlText, so a required text makes sense only for text controls and ComboData. A
    // RecordOnly field has no control to return and never reports itself missing.
    const bool empty = m_as == FieldAs::ComboData ? isNullish(static_cast<QComboBox*>(m_control)->currentData())
                                                  : controlText().trimmed().isEmpty();
    return empty ? m_control : nullptr;
}

TCardFrame::TCardFrame(QWidget* parent)
    : QWidget(parent)
{
}

void TCardFrame::loadRecord(const QString& provider, const QString& paramName, const QVariant& id)
{
    // A missing id means a new record, the same as -1.
    m_id = isNullish(id) ? QVariant(-1) : id;
    m_record.close();
    if (ProviderSource* source = ServerProviders())
        m_record.setSource(source);
    m_record.setProviderName(provider);
    // A provider that declares no parameters still takes the list sent.
    const auto send = [this](const QString& name, const QVariant& value) {
        if (m_record.setParamIfExists(name, value))
            return;
        ProviderParam param;
        param.name = name;
        param.value = value;
        m_record.params().append(param);
    };
    send(paramName, m_id);
    for (const auto& [name, value] : std::as_const(m_extraParams))
        send(name, value);
    m_record.open();
    // The provider is opened for -1 as well. Any rows it returned are dropped, so the card holds
    // exactly one row, and append puts it in insert mode before initNew fills it. The post comes
    // before showFields, so the controls start with those defaults.
    if (isNew()) {
        m_record.emptyDataSet();
        m_record.append();
        initNew();
        m_record.post();
    }
    showFields();
}

CardField& TCardFrame::bindField(const QString& field, QWidget* control, FieldAs as)
{
    // Each field is allocated separately, so the returned reference stays valid for chained
    // setters while the vector grows.
    m_fields.push_back(std::make_unique<CardField>(field, control, as));
    return *m_fields.back();
}

CardField& TCardFrame::logField(const QString& field, const QString& caption, bool detailed, const QString& format)
{
    return bindField(field, nullptr, FieldAs::RecordOnly).logged(caption, detailed, format);
}

void TCardFrame::showFields()
{
    for (const auto& field : m_fields)
        field->show(m_record);
}

bool TCardFrame::checkInput()
{
    // Stops at the first missing field, so one message appears at a time and the focus goes to
    // that control.
    for (const auto& field : m_fields)
        if (QWidget* control = field->missing())
            return inputMissing(control, field->requiredText());
    return true;
}

void TCardFrame::updateRecord()
{
    for (const auto& field : m_fields)
        field->update(m_record);
}

void TCardFrame::describeChanges(QStringList& lines)
{
    for (const auto& field : m_fields)
        field->describe(m_record, lines);
}

void TCardFrame::setRecordParam(const QString& name, const QVariant& value)
{
    // Takes effect at the next loadRecord, so a card must call this before loading.
    m_extraParams.append({name, value});
}

void TCardFrame::editRecord()
{
    if (m_record.state() != DataSetState::Edit && m_record.state() != DataSetState::Insert)
        m_record.edit();
}

void TCardFrame::postRecord()
{
    editRecord();
    updateRecord();
    m_record.post();
}

// Change lines are read from the record, so the controls are posted before the question is asked.
// Answering no therefore leaves the typed values in the local record, though nothing has reached
// the server. A new record has no earlier values to compare and skips the question.
bool TCardFrame::confirmCard()
{
    if (!checkInput())
        return false;
    postRecord();
    if (isNew())
        return true;
    QStringList lines;
    describeChanges(lines);
    return ConfirmChanges(lines, this);
}

bool SaveInServerTrans(QWidget* owner, const std::function<void()>& writes)
{
    WaitCursor wait;
    try {
        RunInServerTrans(DM().rsCA(), writes);
        // Reached only when the writes and the transaction around them ended without an exception.
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        DialogService::error(QStringLiteral("Ошибка сохранения"), ErrorDisplayText(e), owner);
        return false;
    }
}

// Posts again inside the guarded block, so the card can be saved without confirmCard and a failure
// while posting is reported like a server refusal.
bool TCardFrame::saveCard()
{
    QVariant id;
    const bool saved = SaveInServerTrans(this, [&] {
        postRecord();
        id = writeToServer();
    });
    if (saved) {
        // The new id waits in a local until the transaction is over. If a new card is refused, it
        // stays at -1 and the next attempt still creates a record; if the server returns 57, the
        // card becomes record 57 and isNew turns false.
        m_id = id;
        savedToServer();
    }
    return saved;
}

// Unlike saveCard, lets exceptions through. A throw skips the last two lines, so the id stays as
// it was and savedToServer is not called.
void TCardFrame::writeCard()
{
    WaitCursor wait;
    QVariant id;
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            postRecord();
            id = writeToServer();
        });
    m_id = id;
    savedToServer();
}

// The false result lets a check return this call directly. A null control is allowed: the message
// is shown and the focus stays put.
bool TCardFrame::inputMissing(QWidget* control, const QString& text)
{
    DialogService::error(QStringLiteral("Введены не все данные"), text, this);
    if (control)
        control->setFocus();
    return false;
}

TCardDialog::TCardDialog(TCardFrame* card, QWidget* parent)
    : QDialog(parent)
    , m_card(card)
{
    auto* layout = new QVBoxLayout(this);
    // Adding the card to the layout makes the dialog its parent, so the card is destroyed with the
    // dialog.
    layout->addWidget(card);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] { okClick(); });
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    layout->addWidget(buttons.box);
}

void TCardDialog::okClick()
{
    if (m_card->confirmCard() && m_card->saveCard())
        accept();
}

bool TCardDialog::run()
{
    return ExecModal(*this) == QDialog::Accepted;
}

} // namespace qrt::client
