#pragma once

// The organisation card "Данные организации": name, address, statistics and
// tax codes, head and chief accountant, the flag "Использовать по умолчанию",
// and the pages of its banks, cashiers and VAT rates. OK saves the
// organisation and its three lists in one server transaction; a refused save
// keeps the card open with what was typed.

#include "CardFrame.h"
#include "QrtValue.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace qrt::client {

class TDetailPage;

// The detail types of an organisation's rows ("dsOrgDet", "@DT").
inline constexpr int kDetVAT = 1;
inline constexpr int kDetCasser = 2;

// An organisation's INN as the user knows it: the lists carry it as a
// number, which drops leading zeros; 10 digits, or 12 when longer.
QString DocINNText(const QVariant& value);

// The check of a VAT rate typed on the card: from 0 to 99.99; the refusal
// text, empty when the rate is accepted.
QString CheckVATRate(const Decimal& rate);

class TDocOrg : public TCardFrame {
    Q_OBJECT

public:
    explicit TDocOrg(QWidget* parent = nullptr);

    QLineEdit* edOrgName = nullptr;
    QLineEdit* edAddress = nullptr;
    QLineEdit* edOKPO = nullptr;
    QLineEdit* edOKPD = nullptr;
    QLineEdit* edINN = nullptr;
    QLineEdit* edKPP = nullptr;
    QLineEdit* edChif = nullptr;
    QLineEdit* edBuh = nullptr;
    QCheckBox* cbDefOrg = nullptr;
    QTabWidget* pcDetails = nullptr;
    TDetailPage* pgBank = nullptr;
    TDetailPage* pgCasser = nullptr;
    TDetailPage* pgVAT = nullptr;

    ClientDataSet cdsBank;
    ClientDataSet cdsCasser;
    ClientDataSet cdsVAT;

    // Loads the organisation (-1: a new one of the business) and its lists.
    void LoadOrg(const QVariant& business, const QVariant& id);

protected:
    void initNew() override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    TDetailPage* makeValuePage(ClientDataSet* rows, int detailType);

    QVariant m_business;
};

// Opens the card modally over the active window (id -1: a new organisation
// of the business); true after a saved OK, with the organisation's id in id.
bool EditDocOrg(const QVariant& business, QVariant& id);

} // namespace qrt::client
