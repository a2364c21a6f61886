#pragma once

// The dialog "Банковские реквизиты": the bank's name, BIK, settlement and
// correspondent accounts and the flag "Использовать по умолчанию"; no field
// is checked.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qrt::client {

class ClientDataSet;
class TDetailPage;

// A bank of a document organisation as the dialog edits it.
struct TDocBank {
    QString Bank;
    QString BIK;
    QString Acc;
    QString CorAcc;
    bool Def = false;
};

class TBankData : public QDialog {
    Q_OBJECT
public:
    explicit TBankData(QWidget* owner = nullptr);
    ~TBankData() override;

    QLineEdit* edBank;
    QLineEdit* edBIK;
    QLineEdit* edAcc;
    QLineEdit* edCorAcc;
    QCheckBox* cbDef;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void setBank(const TDocBank& bank);
    TDocBank bank() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_placed = false;
};

// The dialog over the active window; true on OK with the edited values.
bool EditBankData(TDocBank& bank);

// The page of an organisation's banks ("Банк", "БИК", "Рас. счет", "Кор.
// счет", "По умолчанию"): rows added and changed through the dialog, the
// first bank the default, one default at most.
TDetailPage* MakeBankPage(ClientDataSet* banks, QWidget* parent);

} // namespace qrt::client
