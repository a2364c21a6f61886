#pragma once

// "Движение по счетам": the operations of several accounts and account
// groups of one business over a period in one grid (number, account, sum in
// the accounting currency, expense, running total, income).

#include "ClientDataSet.h"
#include "ReportWindow.h"

#include <memory>

class QSplitter;

namespace qrt::client {

class TfBsnSelector;
class TObjListFace;

class TAccCard_Adv : public TGridReport {
    Q_OBJECT

public:
    TAccCard_Adv();
    ~TAccCard_Adv() override;

    // Selector, list and days from the record; the list restored when it names nothing.
    void TakeFilter(TParamBlnc& filter) override;
    void LoadData(const TParamBlnc& filter) override;
    void BuildGrid();
    // With no account chosen: "Не выбран ни один счет", nothing read.
    void Refresh();
    void BusinessChanged(const QVariant& business);

    ClientDataSet cdsCard;
    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjList1;
    QSplitter* Splitter1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QString CAName;
    QString NAMEMain;

protected:
    QString printTitle() const override;

private:
    void configureList(const QVariant& business);
    QVariant m_business;
};

// Right 2001.
void ShowAccCard_Adv(const TParamBlnc& filter);

} // namespace qrt::client
