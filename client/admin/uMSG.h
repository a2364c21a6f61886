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
class QFontMetrics;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

// The message a card saved, for the list that opened it.
using MessageSaved = std::function<void(int messageId)>;

// The tallest wrapped text of a row in its column's width (less the cell
// margins), between the least and the most height.
int WrappedRowHeight(
    const QFontMetrics& metrics, const QList<std::pair<QString, int>>& textsInWidths, int least, int most);

class TfMSG : public TListFrame {
    Q_OBJECT

public:
    explicit TfMSG(QWidget* parent = nullptr);
    ~TfMSG() override;

    // Reads the list with the filter choices and stands on the message.
    void RefreshList(const QVariant& messageId = QVariant());
    // Reads the filter choices kept for the host window; they are written
    // back when the frame is destroyed.
    void LoadChoices(const QString& hostName);
    // Each row as tall as its tallest wrapped text, at most kMaxRowHeight.
    void fitRowHeights();
    static constexpr int kMaxRowHeight = 200;
    // Ctrl+Alt+F1: shows "Прочитано".
    void showResponderActions();

    QDateEdit* edFrom = nullptr;
    QDateEdit* edTo = nullptr;
    QToolButton* btRead = nullptr;
    QToolButton* btAuthor = nullptr;
    QToolButton* btClosed = nullptr;
    QAction* aRead = nullptr;

    QActionGroup* readChoices() const { return m_read; }
    QActionGroup* authorChoices() const { return m_author; }
    QActionGroup* closedChoices() const { return m_closed; }

private:
    QToolButton* choiceButton(
        const QString& caption, const QList<std::pair<QString, QString>>& items, QActionGroup*& group);
    static int choice(const QActionGroup* group);
    static void showChoice(QToolButton* button, const QActionGroup* group);
    void saveChoices() const;
    void markRead();
    void openCard(int messageId);

    QActionGroup* m_read = nullptr;
    QActionGroup* m_author = nullptr;
    QActionGroup* m_closed = nullptr;
    QString m_choicesKey;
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
    // What "Печатать" prints: the heading, the text and the answer if any.
    QStringList PrintLines() const;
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
    QPushButton* btPrint = nullptr; // "Печатать"

    void okClick();
    void visaClick();
    void readClick();
    void printClick();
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
