#pragma once

// "Расширенное движение по счетам": the money movement of several accounts
// and account groups of one business with a column pair per currency,
// balances per currency and in total, optional columns.

#include "CurrencyCard.h"

#include <memory>

class QSplitter;

namespace qrt::client {

class TfBsnSelector;
class TObjListFace;

class TAccCard_adv_v2 : public TCurrencyCard {
    Q_OBJECT

public:
    TAccCard_adv_v2();
    ~TAccCard_adv_v2() override;

    // The period, and the list bound to the business shown.
    void TakeFilter(TParamBlnc& filter) override;
    void LoadData(const TParamBlnc& filter) override;
    // With no account chosen: "Не выбран ни один счет", nothing read.
    void Refresh() override;
    void BusinessChanged(const QVariant& business);
    QString titleName() const override;

    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjList1;
    QSplitter* Splitter1 = nullptr;

protected:
    bool prepareCard(const TParamBlnc& filter) override;
    QString exportTitle() const override;

private:
    void bindList(const QVariant& business);
    QVariant m_listBusiness;
};

// Right 2001.
void ShowAccCard_Adv_v2(const TParamBlnc& filter);

} // namespace qrt::client
