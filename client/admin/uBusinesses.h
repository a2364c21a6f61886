#pragma once

// Businesses: the list "Бизнесы" (also the business picker) with hiding,
// restoring and erasing, and the business card, which creates a new business
// with its dollar, euro and accounting currency in one server transaction.

#include "CardFrame.h"
#include "ListFrame.h"

class QComboBox;
class QLineEdit;

namespace qrt::client {

class TCurrencyCardFace;

class TBusinessesFrame : public TListFrame {
    Q_OBJECT

public:
    explicit TBusinessesFrame(QWidget* parent = nullptr);

    void setReadOnly(bool readOnly);
    void OpenBusinesses(const QVariant& stand = QVariant());

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aHide = nullptr;
    QAction* aRestore = nullptr;
    QAction* aErase = nullptr;

private:
    void editBusiness(const QVariant& id);
    void setHidden(bool hide);
    void erase();
    bool hasRows() const;

    bool m_readOnly = false;
};

class TBusinessDetailForm : public TCardFrame {
    Q_OBJECT

public:
    enum CurrencyEntry { Roubles, Dollars, Euros, OwnCurrency };

    explicit TBusinessDetailForm(QWidget* parent = nullptr);

    void LoadBusiness(const QVariant& id);
    // Shows the embedded currency card for the entry.
    void applyCurrencyEntry();

    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edNum = nullptr;
    QComboBox* cbCurrency = nullptr;
    TCurrencyCardFace* fCurProp = nullptr;

protected:
    bool checkInput() override;
    QVariant writeToServer() override;

private:
    QVariant createBusiness();
    int baseCurrency() const;

    QVariant m_currency;
};

// The list window, or (modal) the pick of a business; true only after a pick.
bool ShowBusinesses(QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal);
// The business card (-1: a new business); true after a save, the id then the saved one's.
bool EditBusinessDetails(QVariant& id, bool readOnly);

} // namespace qrt::client
