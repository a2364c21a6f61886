#pragma once

// The window "Движение товаров/услуг": the goods movement of one warehouse
// over a period in the frame of one warehouse; "..." picks another
// warehouse, "Расширенный вариант" opens the movement over several.

#include "ReportWindow.h"
#include "SharedRecords.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

class TfMov_Goods;

class TMovWH : public TReportWindow {
    Q_OBJECT

public:
    TMovWH();
    ~TMovWH() override;

    // Takes the record's warehouse (or the user's only one when the option
    // asks for it) and its business, and loads the frame unless it already
    // shows that warehouse.
    void Initialize(const TParamBlnc& filter);
    void LoadData(const TParamBlnc& filter) override { Initialize(filter); }
    void TakeFilter(TParamBlnc&) override { }
    // "...": another warehouse, read for the frame's period.
    void chooseWarehouse();
    // "Расширенный вариант".
    void showAdvanced();

    QLineEdit* edWH = nullptr;
    QToolButton* btnWH = nullptr;
    QPushButton* btnAdv = nullptr;
    TfMov_Goods* fMov_Goods1 = nullptr;

private:
    QVariant m_warehouse;
    QVariant m_business;
};

// Opens the window (right 2010) for the record's warehouse, business and
// goods item; the flag is not used.
void ShowMovWH(const TParamBlnc& filter, bool flag);

} // namespace qrt::client
