#pragma once

// The stock transfer wizard "Списание остатков с контрагентов": the whole
// stock of all goods of a business, or of the chosen goods, at one warehouse
// leaves in one approved outgoing operation at the average price, to another
// warehouse, a representative or a production unit; created in one server
// transaction.

#include "ClientDataSet.h"
#include "WizWindow.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class CatalogueList;
class DataGrid;
class TfBsnSelector;
struct TParamBlnc;
struct TSelectedObj;

// The destination of a transfer: exactly one of the three, the others empty.
struct TransferDestination {
    QVariant warehouse;
    QVariant repr;
    QVariant manufact;
};
// The destination of a chosen object by its kind (warehouse, representative,
// production unit); all empty for any other kind.
TransferDestination DestinationOf(const TSelectedObj& sel);

class TWizReplaceWare : public TWizWindow {
    Q_OBJECT

public:
    TWizReplaceWare();
    ~TWizReplaceWare() override;

    void AddChosenWare(const QVariant& goods, const QString& name);
    void AddCategoryWares(const QVariant& category);
    bool CheckReplaceWare();
    // The check and the question "Сгенерировать операции ...?".
    bool CheckAndConfirm();
    bool CreateReplaceWareOper();

    // The choices as the pickers set them.
    void setSource(const TSelectedObj& sel);
    void setDestination(const TSelectedObj& sel);
    void Button1Click();
    void Button2Click();
    void AddOne();
    void AddAll();
    void cbGChange();
    bool onlyChosen() const;
    int createdId() const { return m_createdId; }

    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbG = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edName2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QAction* aAddOne = nullptr;
    QAction* aDelOne = nullptr;
    QAction* aAddAll = nullptr;
    QAction* aDelAll = nullptr;
    DataGrid* grdCA = nullptr;
    ClientDataSet cdsChosen;
    CatalogueList* fWare1 = nullptr; // nullptr when the goods list is not registered

private:
    QWidget* makeLeft();
    QWidget* makeMiddle();
    QWidget* makeRight();
    void loadGoods();
    bool requireBusiness();
    void updateActions();
    // The goods to go through and their stock at the source (base units),
    // those with stock only.
    QList<std::pair<QVariant, double>> goodsInStock();

    QVariant m_source;
    TransferDestination m_dest;
    QVariant m_business;
    int m_createdId = -1;
};

// Opens the wizard modeless; the record is handed over and not read.
void ShowReplaceWareWizard(const TParamBlnc& params);

} // namespace qrt::client
