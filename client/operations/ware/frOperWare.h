#pragma once

// The editor frame of a warehouse operation or reservation: the own and the
// other object, the type, the settlement and offset currencies, the nature,
// the goods lines with their prices and sums, the documents and the extra
// values; its input checks and the stock check of its lines.

#include "CardFrame.h"
#include "OperEditorWindow.h"
#include "SelectedObj.h"
#include "WareChecks.h"
#include "WareLines.h"
#include "WareLinesGrid.h"

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;

namespace qrt::client {

class DataGrid;
class TChildOperPage;
class TfCurSelector;
class TfExtDataVal;

class TfOperWare : public TCardFrame, public IOperFrame {
    Q_OBJECT

public:
    explicit TfOperWare(QWidget* parent = nullptr);

    void Open(const TOperParamz& params) override;
    bool CheckInput();
    bool CheckAndConfirm() override;
    bool Save() override;
    bool HasChanges() override;
    int GetID() const override { return m_params.id_Oper; }
    void StoreControls() override;
    ClientDataSet* header() override { return record(); }
    void setFrameReadOnly(bool readOnly) override;

    // The stock check of every line; at the first line that does not fit
    // it becomes current and text says why. A stock that cannot be read
    // fails too.
    bool CheckAmount(QString* text = nullptr);
    bool IsReservation() const { return m_params.IsRez; }
    int StartOperVid() const { return m_startOperVid; }
    // The total of the line sums, and of the offset sums (-1 without offset).
    QVariant GetLinesSum() const;
    QVariant GetLinesSysSum() const;
    // Priced: a settlement with prices and currencies.
    bool isPriced() const;
    bool offsetInForce() const;
    // The line data set of the operation's kind.
    ClientDataSet* lines() { return m_lines; }

    // The chosen own object (a warehouse or production unit) and the chosen
    // other object (a representative, warehouse or production unit) as the
    // pickers return them.
    void applyOwnObject(const TSelectedObj& sel);
    void applyOtherObject(const TSelectedObj& sel, const TSelectedObj& preset = {});

    // Line operations.
    void SelectGoods(bool replace);
    // "Найти товар": every goods item picked in the goods finder is taken
    // as SelectGoods takes the picker's choice.
    void FindGoods();
    // The chosen goods into a new line (or the current one when replacing),
    // after the duplicate question.
    void takeGoods(const QVariant& goods, const QString& name, bool replace);
    // Adds a line of goods as the picker returns it (id, name).
    void addGoodsLine(const QVariant& goods, const QString& name);
    void RemoveGoods();
    void ChangeMeasure();
    void RepriceLines(bool withPrices);
    void RepriceLine(bool withPrices);
    void ConvertSum(bool reverse);
    // "Рассчитать...": a number for the current cell ("Сумма" sets the price).
    void InputCellValue();
    // A new formal or functional distribution of the business, then chosen.
    void AddDistribution(bool formal);
    // The reservation's lines read again (the shipped amounts), unless edited.
    void RereadReservationLines();

    ClientDataSet cdsOperWare;
    ClientDataSet cdsOperWare201;
    ClientDataSet cdsFormal;
    ClientDataSet cdsFunc;

    QTabWidget* PageControl = nullptr;
    QComboBox* cbOperTypeIn = nullptr;
    QLabel* lbOwn = nullptr;
    QLabel* lbOther = nullptr;
    QLineEdit* DBEdit3 = nullptr; // own object
    QPushButton* BitBtn1 = nullptr;
    QLineEdit* edReprName = nullptr; // other object
    QPushButton* BitBtn4 = nullptr;
    QLineEdit* DBEdit12 = nullptr; // counterparty
    QLineEdit* edCorrect = nullptr;
    QLineEdit* DBEdit8 = nullptr; // business
    QCheckBox* DBCheckBox1 = nullptr;
    TWareLinesGrid* gbWare = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QToolBar* ToolBar3 = nullptr;
    QAction* aAddWare = nullptr;
    QAction* aDelWare = nullptr;
    QAction* aInputSum = nullptr;
    QAction* aCalcSys = nullptr;
    QAction* aCalcOper = nullptr;
    QAction* aCalcCell = nullptr;
    QAction* aClear = nullptr;
    QWidget* P_FF = nullptr;
    QComboBox* cbKoef = nullptr;
    QComboBox* lcFormalDistrib = nullptr;
    QComboBox* lcFuncDistrib = nullptr;
    QPushButton* sbForm = nullptr; // "+": a new formal distribution
    QPushButton* sbFunc = nullptr;
    QWidget* P4 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    QWidget* POther = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    TfCurSelector* fCurSelector2 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    TfExtDataVal* fExtDataVal1 = nullptr;
    QLineEdit* edImp_PayBasic = nullptr;
    QLineEdit* edAccInv_PayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QLineEdit* edCreatorFIO = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edCheckerFIO = nullptr;
    QLineEdit* edCheckDate = nullptr;
    TChildOperPage* tsOperList = nullptr; // "Операции", reservations only
    TChildOperPage* tsOperList_Off = nullptr; // "Сгенерированные операции"

protected:
    bool checkInput() override;
    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    void buildHeader(QWidget* page);
    void buildLines(QWidget* page);
    void buildBottom(QWidget* page);
    void buildOperLists();
    void prepareLineSet(ClientDataSet& ds);
    // The goods of the line being edited or appended, its measure and prices; posts it.
    void fillGoods(const QVariant& goods, const QString& name, bool replace);
    void openNew();
    void openExisting();
    void openLines();
    // The saved operation's lines read again: lines added by the save take
    // their ids, so that the next save changes them.
    void readSavedLines();
    void shipReservation();
    // Receiving the goods of the opened operation into stock: the business's
    // receipt warehouse as the own object and one line of amount 1 at the
    // operation's sum, for a goods item named by the comment.
    void prepareReceipt();
    // Makes the goods item of the receipt line that still lacks one (inside
    // the save's transaction); the row it went into.
    std::optional<int> createReceiptGoods();
    void turnIntoNew();
    void showHeader();
    void showInfo();
    void loadCurrencies();
    void reopenDistributions();
    void readBsnCurrency();
    void UpdateControls();
    void updateActions();
    void PaintRequired();
    void MarkUnmatched();
    void SetKoeff(int koeff);
    int GetKoeff() const;
    void pickOwnObject();
    void pickOtherObject();
    bool requireHeaderForGoods();
    WareInput checkInputState() const;
    void focusFailure(const WareCheckFailure& failure);
    void focusLineColumn(int line, const QString& field);
    bool isOutgoing() const;
    // The field of the grid's current column, empty without one.
    QString currentField() const;
    QVariant stockWarehouse() const;

    TOperParamz m_params;
    int m_kind = 1;
    int m_startOperVid = 1;
    QVariant m_bsnCurrency;
    bool m_paintRequired = false;
    bool m_readOnly = false;
    // The save added lines that know no id yet.
    bool m_linesAdded = false;
    ClientDataSet* m_lines = &cdsOperWare;
    // The category of the goods item still to be made for a receipt, empty
    // when there is none.
    QVariant m_receiptCategory;
};

} // namespace qrt::client
