#pragma once

// The window "Движение товаров и сырья по контрагентам": the goods moved
// with chosen counterparties and groups, limited to chosen goods and
// categories, in the movement frame on "Движение"; the lists and the
// business on "Основная".

#include "ReportWindow.h"
#include "SharedRecords.h"

#include <memory>

class QGroupBox;
class QTabWidget;

namespace qrt::client {

class TObjListFace;
class TfBsnSelector;
class TfMov_WareUn;

class TMovCA_Adv : public TReportWindow {
    Q_OBJECT

public:
    TMovCA_Adv();
    ~TMovCA_Adv() override;

    // Takes the business, binds the lists with the caller's counterparty or
    // group chosen, binds the frame.
    void Initialize(const TParamBlnc& filter);
    void LoadData(const TParamBlnc& filter) override { Initialize(filter); }
    void TakeFilter(TParamBlnc&) override { }
    // The movement's refresh; refused without a counterparty.
    void refreshMovement();

    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjListCA;
    std::unique_ptr<TObjListFace> fObjListWare;
    QGroupBox* p1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TfMov_WareUn* fMov_WareUn1 = nullptr;

private:
    void bindLists();
    void bindFrame();
    void businessChosen(const QVariant& business);
    void updateRefresh();

    TParamBlnc m_kept;
    QVariant m_business;
};

// Opens the window (right 6); the flag is not used.
void ShowMovCA_Adv(int flag, const TParamBlnc& filter);

} // namespace qrt::client
