#pragma once

// The base of every record card: the record loaded from its provider, the
// input checks, the changed fields listed and confirmed ("Подтвердите
// изменения"), and the save in one server transaction together with the
// detail applies. A refused save is rolled back whole, its reason is shown
// and the card stays open with the user's input. A card declares its
// provider, its checks, its change lines and its server calls.

#include "ClientDataSet.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace qrt::client {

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

protected:
    // Opens the provider's record for the id (parameter paramName); -1 opens
    // an empty data set with one new record that initNew fills.
    void loadRecord(const QString& provider, const QString& paramName, const QVariant& id);
    // A further parameter of the record's provider, sent by loadRecord.
    void setRecordParam(const QString& name, const QVariant& value);
    // Puts the record into edit mode unless it is already in it.
    void editRecord();
    void postRecord();

    // --- what a card declares ---------------------------------------------
    // The input checks; a failure calls inputMissing and returns false.
    virtual bool checkInput() { return true; }
    // Fills a new record (in insert mode).
    virtual void initNew() { }
    // Copies the controls' texts into the record before it is posted.
    virtual void updateRecord() { }
    // The change lines of an existing record (ChangeLog's AddChangeLine and
    // LogFieldChange).
    virtual void describeChanges(QStringList& lines) { Q_UNUSED(lines) }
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

    // Runs the dialog modally; true when it closed through a saved OK.
    bool run();
    // Tests answer the modal dialog: the hook receives the prepared dialog
    // and returns its result in place of exec(); nullptr restores exec().
    static void setExecHook(std::function<int(TCardDialog&)> hook);

private:
    void okClick();

    TCardFrame* m_card;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace qrt::client
