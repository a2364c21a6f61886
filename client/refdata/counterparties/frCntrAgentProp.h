#pragma once

// The counterparty card: name, group, balance flag, address and description,
// its contacts, comments and representatives, all written in one server
// transaction on OK. The contact and comment pages serve the representative
// card too.

#include "CardFrame.h"
#include "DetailPage.h"

class QPlainTextEdit;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace qrt::client {

class TfCAGroupSelect;
class TfReprList;

// The detail pages "Контакты" (contacts through "Контактная информация") and
// "Комментарии" (comments through "Комментарий"; the logged-in user becomes
// the author of what he adds or changes) of a card.
TDetailPage* MakeContactPage(ClientDataSet* contacts, QWidget* parent);
TDetailPage* MakeCommentPage(ClientDataSet* comments, QWidget* parent);

// The contacts and comments of a card: opened for its record, named in the
// change lines, sent inside the card's transaction with the record's id on
// new rows, and forgotten as changes only after the transaction committed.
class TCardDetails {
public:
    ClientDataSet contacts;
    ClientDataSet comments;

    // Providers of the comments and the contacts, their parameter and the id.
    void open(
        const QString& commentProvider, const QString& contactProvider, const QString& paramName, const QVariant& id);
    // "изменены комментарии", "изменены контактные данные".
    void describeChanges(QStringList& lines);
    // A refusal raises the card's refusal text with the server's reason.
    void apply(const QString& keyField, const QVariant& id);
    void merge();
};
// Multi-line text limited to the column's size.
QPlainTextEdit* LimitedTextEdit(QWidget* parent, int maxLength);
// The text of an edit, Null when it is blank after trimming.
QVariant TextOrNull(const QString& text);
// The menu of "<--": the texts to insert into the name; empty ones left out.
void ShowInsertMenu(QToolButton* button, const QStringList& texts, const std::function<void(const QString&)>& insert);

class TfCntrAgentProp : public TCardFrame {
    Q_OBJECT

public:
    explicit TfCntrAgentProp(QWidget* parent = nullptr);

    QTabWidget* pcMain = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* btnInsert = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    TfCAGroupSelect* fCAGroupSelect1 = nullptr;
    QPlainTextEdit* mmAddr = nullptr;
    QPlainTextEdit* mmDescr = nullptr;
    TDetailPage* pgContact = nullptr;
    TDetailPage* pgComment = nullptr;
    TfReprList* fReprList1 = nullptr;

    ClientDataSet* cdsCAContact() { return &m_details.contacts; }
    ClientDataSet* cdsCAComment() { return &m_details.comments; }

    void LoadCA(const QVariant& id);
    // A new counterparty of the business (0 when none was given).
    void setNewBusiness(int business) { m_business = business; }
    int business() const { return m_business; }
    bool CheckAndConfirm() { return confirmCard(); }
    bool SaveCA() { return saveCard(); }
    // The texts the "<--" menu offers: the group's name, the clipboard's text.
    QStringList insertTexts() const;
    void insertName(const QString& text);

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    int m_business = 0;
    TCardDetails m_details;
};

} // namespace qrt::client
