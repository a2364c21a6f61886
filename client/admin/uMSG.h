#pragma once

// User messages: the list "Сообщения" (TfMSG in TSMGList) and the card
// "Сообщение" (TfMSGProp in TMSGProp). The responder's functions (answer,
// status, read mark, closing) appear after Ctrl+Alt+F1.

#include "CardFrame.h"
#include "ListFrame.h"

#include <QDialog>

class QActionGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

// The message a card saved, for the list that opened it.
using MessageSaved = std::function<void(int messageId)>;

class TfMSG : public TListFrame {
    Q_OBJECT

public:
    explicit TfMSG(QWidget* parent = nullptr);

    // Reads the list with the filter choices and stands on the message.
    void RefreshList(const QVariant& messageId = QVariant());
    // Ctrl+Alt+F1: shows "Прочитано".
    void showResponderActions();

    QDateEdit* edFrom = nullptr;
    QDateEdit* edTo = nullptr;
    QToolButton* btRead = nullptr;
    QToolButton* btAuthor = nullptr;
    QToolButton* btClosed = nullptr;
    QAction* aRead = nullptr;

private:
    QToolButton* choiceButton(const QString& caption, const QStringList& items, QActionGroup*& group);
    static int choice(const QActionGroup* group);
    void markRead();
    void openCard(int messageId);

    QActionGroup* m_read = nullptr;
    QActionGroup* m_author = nullptr;
    QActionGroup* m_closed = nullptr;
};

// The card frame: date, author, text, closing date, status and answer.
class TfMSGProp : public TCardFrame {
    Q_OBJECT

public:
    explicit TfMSGProp(QWidget* parent = nullptr);

    // Reads the statuses and the message (-1: a new one).
    void LoadMessage(int messageId);
    // The check of "OK": the text must not be empty.
    bool checkCard() { return checkInput(); }
    bool isClosed() const;
    bool wasRead() const;
    // Ctrl+Alt+F1: the answer and the status editable for an open message.
    void unlockResponder();
    bool responderUnlocked() const { return m_responder; }

    QLineEdit* edDate = nullptr;
    QLineEdit* edAuthor = nullptr;
    QPlainTextEdit* mmBody = nullptr;
    QLineEdit* edClosed = nullptr;
    QComboBox* cbState = nullptr;
    QPlainTextEdit* mmReply = nullptr;

protected:
    bool checkInput() override;
    void updateRecord() override;
    QVariant writeToServer() override;

private:
    void showMessage();
    bool m_responder = false;
};

class TMSGProp : public QDialog {
    Q_OBJECT

public:
    TMSGProp(int messageId, MessageSaved saved);

    TfMSGProp* frame() const { return m_frame; }
    QPushButton* btOk = nullptr;
    QPushButton* btVisa = nullptr; // "Завизировать"
    QPushButton* btRead = nullptr; // "Прочитано"

    void okClick();
    void visaClick();
    void readClick();
    void unlockResponder();

private:
    void updateButtons();
    bool save();

    TfMSGProp* m_frame;
    MessageSaved m_saved;
};

// The list window "Сообщения"; an open one is brought forward.
void ShowMSGList();
// A message card as a window of its own (-1: a new message); saved tells the list.
TMSGProp* ShowMSGProp(int messageId, MessageSaved saved = {});

} // namespace qrt::client
