#pragma once

// The representative card: legal entity or private individual, its names,
// counterparty, address, description, bank and registration codes (digits
// kept as text, leading zeros included), contacts and comments, written in
// one server transaction on OK.

#include "CardFrame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace qrt::client {

class TCardDetails;
class TDetailPage;

class TfReprProp : public TCardFrame {
    Q_OBJECT

public:
    explicit TfReprProp(QWidget* parent = nullptr);
    ~TfReprProp() override;

    QTabWidget* pcMain = nullptr;
    QLineEdit* edCAName = nullptr;
    QToolButton* btnCA = nullptr;
    QComboBox* cbType = nullptr; // "Юридическое лицо", "Физическое лицо"
    QLineEdit* edName = nullptr;
    QToolButton* btnInsert = nullptr;
    QLineEdit* edLastName = nullptr;
    QLineEdit* edFirstName = nullptr;
    QLineEdit* edMiddleName = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QPlainTextEdit* mmAddr = nullptr;
    QPlainTextEdit* mmDescr = nullptr;
    QLineEdit* edBIK = nullptr;
    QLineEdit* edBank = nullptr;
    QLineEdit* edAccName = nullptr;
    QLineEdit* edOKPO = nullptr;
    QLineEdit* edCorAccName = nullptr;
    QLineEdit* edINN = nullptr;
    QLineEdit* edKPP = nullptr;
    TDetailPage* pgContact = nullptr;
    TDetailPage* pgComment = nullptr;

    ClientDataSet* cdsReprContact();
    ClientDataSet* cdsReprComment();

    void LoadRepr(const QVariant& id);
    // A new representative of the counterparty (its id and name into the
    // record), or without one, of the business.
    void setNewOwner(const QVariant& contrAgent, const QVariant& business);
    QVariant contrAgent() const { return m_contrAgent; }
    QVariant business() const { return m_business; }
    // "Название" for a legal entity, else "Фамилия Имя Отчество ".
    QString title();
    // "<--": the counterparty's name, the clipboard's text.
    QStringList insertTexts() const;
    // "...": a counterparty through the picker.
    void chooseContrAgent();
    void setJur(bool jur);
    bool CheckAndConfirm() { return confirmCard(); }
    bool SaveRepr() { return saveCard(); }

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    void showRecord();
    QString checkedName() const;

    QVariant m_contrAgent;
    QVariant m_business;
    std::unique_ptr<TCardDetails> m_details;
};

} // namespace qrt::client
