#pragma once

// The account card: name, bank and its codes, business, group (through the
// group picker), the transfer flag and the first-level flag; and
// EditAccDetails.

#include "CardFrame.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TAccDetailsForm : public TCardFrame {
    Q_OBJECT

public:
    explicit TAccDetailsForm(QWidget* parent = nullptr);

    // Opens the account (-1: a new one of the business and group).
    void LoadDetail(const QVariant& id, int business, int group);
    QString caption() const;
    // "..." of the group: the account group picker of the card's business.
    void pickGroup();
    void pickBusiness();

    QLineEdit* edName = nullptr;
    QLineEdit* edBank = nullptr;
    QLineEdit* edPrsnAccName = nullptr;
    QLineEdit* edCorrAccName = nullptr;
    QLineEdit* edINN = nullptr;
    QLineEdit* edBIK = nullptr;
    QLineEdit* edBusiness = nullptr;
    QToolButton* btnBusiness = nullptr;
    QLineEdit* edGroup = nullptr;
    QToolButton* btnGroup = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QCheckBox* cbShowInRoot = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    QVariant writeToServer() override;

private:
    void showRecord();
    void showGroupName();

    QVariant m_business;
    QVariant m_group;
    QString m_businessName;
};

// The card (right 10); true after a saved OK, with the saved id in id.
bool EditAccDetails(QVariant& id, bool readOnly, int business, int group);

} // namespace qrt::client
