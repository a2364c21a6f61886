#pragma once

// The base of every record card: the record loaded from its provider, the
// input checks, the changed fields listed and confirmed ("Подтвердите
// изменения"), and the save in one server transaction together with the
// detail applies. A refused save is rolled back whole, its reason is shown
// and the card stays open with the user's input. A card declares its
// provider, its fields (bindField: each field once, with its control, change
// line, required-field text and converter), its special checks and its
// server calls.

#include "ClientDataSet.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace qrt::client {

// How a bound field's value passes between its control and the record.
enum class FieldAs {
    Text, // the line's trimmed text (asTyped: as typed), Null when blank
    Memo, // a plain text editor's text as typed, Null when blank
    Plain, // a line's or plain text editor's text exactly as typed, an empty text kept
    Integer, // a whole number, Null when empty
    Number, // a number shown through its format, Null when empty
    ComboData, // the chosen item's data; the item with the record's value is chosen
    ComboText, // the chosen item's text; written only, the data field chooses the item
    Check, // a check box
    RecordOnly, // no control: a field the card sets itself, listed in the change lines
};

// One field of the card's record as the card declares it; the setters chain.
class CardField {
public:
    CardField(QString field, QWidget* control, FieldAs as);

    // "Введены не все данные" with the text when the control is left empty.
    CardField& required(const QString& text);
    // A change line "изменено <caption>" (with old and new values when detailed).
    CardField& logged(const QString& caption, bool detailed = true, const QString& format = QStringLiteral("0.##"));
    CardField& maxLength(int length);
    // A Text kept and shown as typed, not trimmed.
    CardField& asTyped();
    // A Text left as shown keeps the stored value (an empty text and Null alike).
    CardField& keepShown();
    // The display format of a Number.
    CardField& format(const QString& numberFormat);

    void show(const ClientDataSet& record) const;
    void update(ClientDataSet& record) const;
    void describe(const ClientDataSet& record, QStringList& lines) const;
    // The control when it is empty and required, otherwise nullptr.
    QWidget* missing() const;
    const QString& requiredText() const { return m_required; }

private:
    QString controlText() const;
    QVariant typedValue() const;

    QString m_field;
    QWidget* m_control;
    FieldAs m_as;
    QString m_required;
    QString m_caption;
    bool m_detailed = true;
    bool m_trim = true;
    bool m_keepShown = false;
    QString m_logFormat;
    QString m_format;
};

class TCardFrame : public QWidget {
    Q_OBJECT

public:
    explicit TCardFrame(QWidget* parent = nullptr);

    // The card's record; open to the host between load and save.
    ClientDataSet* record() { return &m_record; }
    // The id of the record shown: -1 for a new one; after a save, the saved one.
    QVariant recordId() const { return m_id; }
    bool isNew() const { return m_id.toInt() == -1; }

    // The input checks, then posts the record; for an existing record lists
    // the changes and asks to confirm them. False keeps the card open.
    bool confirmCard();
    // Writes the card in one server transaction. A refusal rolls back, shows
    // the server's reason under the caption "Ошибка сохранения" and gives false.
    bool saveCard();
    // Writes the card in one server transaction under the wait cursor; a
    // refusal is rolled back and reaches the caller, the card keeping its input.
    void writeCard();

protected:
    // Opens the provider's record for the id (parameter paramName); -1 opens
    // an empty data set with one new record that initNew fills.
    void loadRecord(const QString& provider, const QString& paramName, const QVariant& id);
    // A further parameter of the record's provider, sent by loadRecord.
    void setRecordParam(const QString& name, const QVariant& value);
    // The loaded record is saved as the record of this id (-1: a new one, as
    // for a copy).
    void setRecordId(const QVariant& id) { m_id = id; }
    // Puts the record into edit mode unless it is already in it.
    void editRecord();
    void postRecord();

    // --- what a card declares ---------------------------------------------
    // Binds a record field to its control, once; the order is the order of the
    // required-field checks and of the change lines. loadRecord shows the
    // bound fields, and the defaults below read, check and describe them.
    CardField& bindField(const QString& field, QWidget* control, FieldAs as = FieldAs::Text);
    // A field without a control that has a change line.
    CardField& logField(const QString& field, const QString& caption, bool detailed = true,
        const QString& format = QStringLiteral("0.##"));
    // Shows the bound fields of the record in their controls.
    void showFields();

    // The input checks; a failure calls inputMissing and returns false. The
    // default checks the required bound fields; a card adds its special checks.
    virtual bool checkInput();
    // Fills a new record (in insert mode).
    virtual void initNew() { }
    // Copies the controls into the record before it is posted; the default
    // copies the bound fields.
    virtual void updateRecord();
    // The change lines of an existing record (ChangeLog's AddChangeLine and
    // LogFieldChange); the default lists the bound fields that have a line.
    virtual void describeChanges(QStringList& lines);
    // The server calls of the save, inside the transaction; a refusal throws
    // (UserError with the reason). Returns the saved record's id.
    virtual QVariant writeToServer() = 0;
    // After the transaction committed (detail lists forget their changes).
    virtual void savedToServer() { }

    // Shows "Введены не все данные" with the error icon and the text, puts the
    // focus on the control and gives false.
    bool inputMissing(QWidget* control, const QString& text);

private:
    ClientDataSet m_record;
    std::vector<std::unique_ptr<CardField>> m_fields;
    QVariant m_id = -1;
    QList<std::pair<QString, QVariant>> m_extraParams;
};

// Runs the writes in one server transaction under the wait cursor; a
// refusal is rolled back, its reason shown under "Ошибка сохранения", and
// the result is false.
bool SaveInServerTrans(QWidget* owner, const std::function<void()>& writes);

// The dialog that hosts a card: buttons "OK" (default) and "Отмена". OK
// confirms and saves the card; a refused save keeps the dialog open.
class TCardDialog : public QDialog {
    Q_OBJECT

public:
    TCardDialog(TCardFrame* card, QWidget* parent = nullptr);

    TCardFrame* card() const { return m_card; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Runs the dialog modally (ExecModal); true when it closed through a saved OK.
    bool run();

private:
    void okClick();

    TCardFrame* m_card;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qrt::client
