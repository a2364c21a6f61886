#pragma once

// The window "Движение товаров по контрагентам": the goods moved with one
// counterparty over a period (no opening or closing state), the
// counterparty picked with "..."; "Расширенный вариант" opens the movement
// over lists of counterparties.

#include "ReportWindow.h"
#include "SelectedObj.h"
#include "SharedRecords.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

class TfMov_WareUn;

class TMovCA : public TReportWindow {
    Q_OBJECT

public:
    TMovCA();
    ~TMovCA() override;

    // Shows the record's counterparty (member 4) and takes its business (0).
    void Initialize(int flag, const TParamBlnc& filter);
    void LoadData(const TParamBlnc& filter) override { Initialize(0, filter); }
    void TakeFilter(TParamBlnc&) override { }
    // "...": picks the counterparty and binds the frame to it.
    void chooseCounterparty();
    void showAdvanced();

    QLineEdit* edCA = nullptr;
    QToolButton* btnCA = nullptr;
    QPushButton* btnAdv = nullptr;
    TfMov_WareUn* fMov_WareUn1 = nullptr;
    TSelectedObj selection;
};

// Opens the window (right 6); the flag is not used.
void ShowMovCA(int flag, const TParamBlnc& filter);

} // namespace qrt::client
