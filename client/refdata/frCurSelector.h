#pragma once

// The currency selector of editors, wizards and reports: a label "Валюта"
// and a drop-down with "Выбрать..." and the quick-access currencies of the
// business (optionally every currency below a line); any other currency
// comes through the picker "Выбор валюты". The chosen currency's rate per
// unit converts sums.

#include "SharedHelpers.h"

#include <QVariant>
#include <QWidget>

class QComboBox;
class QLabel;

namespace qrt::client {

class ClientDataSet;

// One currency of the list with its rate per unit (0 at creation).
class TCurObj : public TDBObj {
public:
    using TDBObj::TDBObj;
    double RateRBL = 0;
};

// The rate per unit of a currency row: 1 for the base currency, Rate / Value
// when Value is above 0, else 0.
double CurrencyRatePerUnit(bool base, double rate, qint64 value);

class TfCurSelector : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxRows = 20;

    explicit TfCurSelector(QWidget* parent = nullptr);

    void LoadCurrencies(const QVariant& business, bool shortNames, bool withAll);
    // The quick-access list of LoadCurrencies (without all currencies) read
    // by the caller, for instance together with its other data sets:
    // whether the selector needs it, the read made ready, and the list shown.
    bool needsCurrencies(const QVariant& business) const { return m_business != business; }
    static void prepareCurrencyRead(ClientDataSet& cds, const QVariant& business, const QVariant& fastAccess);
    void LoadCurrenciesFrom(const QVariant& business, bool shortNames, ClientDataSet& fastAccess);
    QVariant GetCurID() const;
    QVariant GetCurName() const;
    double GetCurRate() const;
    void SelectCur(const QVariant& currencyId);
    void SetCurEnabled(bool on);

    QLabel* Label1 = nullptr;
    QComboBox* cbCur = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addCurrency(int index, const TCurObj& cur);
    void showCurrencies(const QVariant& business, bool shortNames, bool withAll, ClientDataSet& cds);
    void addCurrencies(ClientDataSet& cds);
    int findCurrency(const QVariant& id) const;
    void fitRows();
    void onActivated(int index);

    QVariant m_business = -1;
    bool m_shortNames = false;
};

} // namespace qrt::client
