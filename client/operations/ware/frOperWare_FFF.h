#pragma once

// The editor frame of a warehouse opening balance (kind 101): one warehouse,
// its goods lines with amounts, measures and prices, the settlement currency
// and a comment; no other object, offset, nature, distributions, documents,
// extra values, stock check or automatic pricing.

#include "CardFrame.h"
#include "OperEditorWindow.h"
#include "SelectedObj.h"
#include "WareChecks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qrt::client {

class TfCurSelector;
class TfOperOldData;
class TWareLinesGrid;

class TfOperWare_FFF : public TCardFrame, public IOperFrame {
    Q_OBJECT

public:
    explicit TfOperWare_FFF(QWidget* parent = nullptr);

    void Open(const TOperParamz& params) override;
    bool CheckInput();
    bool CheckAndConfirm() override;
    bool Save() override;
    bool HasChanges() override;
    int GetID() const override { return m_params.id_Oper; }
    void StoreControls() override;
    ClientDataSet* header() override { return record(); }
    void setFrameReadOnly(bool readOnly) override;

    // The warehouse as the picker returns it; another business drops the lines.
    void applyWarehouse(const TSelectedObj& sel);
    // "Добавить товар": the goods picker, then addGoodsLine.
    void SelectGoods();
    // A line of the chosen goods, unless a line holds it already (warned).
    void addGoodsLine(const QVariant& goods, const QString& name);
    void ChangeMeasure();
    ClientDataSet* lines() { return &cdsOperWare; }

    ClientDataSet cdsOperWare;
    ClientDataSet cdsFormal;
    ClientDataSet cdsFunc;

    QTabWidget* PageControl = nullptr;
    TfOperOldData* fOperOldData1 = nullptr;
    QWidget* P1 = nullptr;
    QComboBox* cbOperTypeIn = nullptr;
    QLabel* lbWarehouse = nullptr;
    QLineEdit* edReprName = nullptr; // the warehouse
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* DBEdit12 = nullptr; // counterparty
    QLineEdit* DBEdit13 = nullptr; // correction
    QLineEdit* DBEdit8 = nullptr; // business
    QWidget* P4 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    TWareLinesGrid* gbWare = nullptr;
    QLineEdit* edCreatorFIO = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edCheckerFIO = nullptr;
    QLineEdit* edCheckDate = nullptr;

protected:
    bool checkInput() override;
    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    QWidget* buildData();
    QWidget* buildInfo();
    void pickWarehouse();
    // The type and the warehouse must be chosen before goods; false after
    // saying which is missing.
    bool requireHeader(bool forGoods);
    void reopenForBusiness();
    void showHeader();
    void PaintRequired();
    void MarkUnmatched();
    void focusCheck(WareCheck check);

    TOperParamz m_params;
    bool m_paintRequired = true;
    bool m_readOnly = false;
};

} // namespace qrt::client
