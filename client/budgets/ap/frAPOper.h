#pragma once

// The operation template editor's frame: the template's name, its rule, a
// grid of the operation's fields each with its mode (as in the triggering
// operation, fixed, empty) and value, the two sums with their formulas and
// currencies, and for a warehouse template the goods lines with their
// amount formulas. Loads, checks and saves the template.

#include "APGrid.h"
#include "APTemplate.h"
#include "ClientDataSet.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class DataGrid;

// The amount of a goods line as text: "Количество*2-3", "Количество*1.5".
QString WareAmountText(const QVariant& sign, const QVariant& k, const QVariant& b);

// The first failed input check of a template, or an empty message; row the
// grid code to focus (-1: the goods lines). goodsSigns: the amount sign of
// each goods line when the lines are open (nullopt otherwise).
struct APCheckResult {
    QString message;
    int row = 0;
};
APCheckResult CheckTemplateInput(TParamAPTemplate& t, const QList<QVariant>* goodsSigns);

class TfAPOper : public QWidget {
    Q_OBJECT

public:
    // Grid codes of the rows.
    enum Code {
        cBusiness = 1,
        cTypeIn = 2,
        cKind = 3,
        cCorrect = 4,
        cOwn = 5,
        cOther = 6,
        cContrAgent = 7,
        cKoeff = 8,
        cFormal = 9,
        cFunc = 10,
        cPayBasic = 11,
        cPayAssignment = 12,
        cContract = 13,
        cComment = 14,
        cCurOper = 15,
        cCurSys = 16,
        cSum = 17,
        cSumSys = 18
    };

    explicit TfAPOper(QWidget* parent = nullptr);

    void LoadTemplate(int templateId, int ruleId, bool copy, int business);
    // Checks the input; false after showing the first missing input.
    bool CheckInput();
    bool SaveTemplate();
    void RefreshGrid();

    void commitCell(int code, int column, const QVariant& value);
    void pickObject(int code);
    void editSum(int code);
    void pickRule();
    // The goods actions.
    void AddWare();
    void removeWares();
    void clearWares(bool ask = true);
    void editWareAmount();

    int templateId() const { return m_id; }
    int ruleId() const { return m_rule; }
    TParamAPTemplate& value() { return m_t; }
    ClientDataSet* goods() { return &m_goods; }

    QLineEdit* edName = nullptr;
    QLineEdit* edRule = nullptr;
    QToolButton* btnRule = nullptr;
    TAPGrid* grid = nullptr;
    QWidget* pnGoods = nullptr;
    DataGrid* gridGoods = nullptr;
    QAction* aAddWare = nullptr;
    QAction* aDelWare = nullptr;
    QAction* aClearWares = nullptr;

private:
    APCellEditor editorOf(int code, int column) const;
    int kind() const;
    int paramKey(int code) const;
    QVariant modeOf(int code) const;
    QString valueTextOf(int code) const;
    void setModeOf(int code, const QVariant& mode);
    void openGoods();
    void setNames();
    int saveSum(TVal_Sum& s, bool sys);
    void updateGoodsActions();

    TParamAPTemplate m_t;
    int m_id = -1;
    int m_rule = -1;
    ClientDataSet m_formal;
    ClientDataSet m_func;
    ClientDataSet m_extData;
    ClientDataSet m_currencies;
    ClientDataSet m_goods;
    bool m_refreshing = false;
};

} // namespace qrt::client
