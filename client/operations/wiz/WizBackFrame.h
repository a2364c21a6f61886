#pragma once

// What the two return wizards share: the source operation's header (read
// once, its values kept here), the currency selectors, and the goods lines
// of the source with the quantity to return, in the goods-line box with
// "Убрать товар" and "Посчитать количество"; the opening, the check of the
// lines and the average cost of a line's goods at a warehouse.

#include "ClientDataSet.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;

namespace qrt::client {

class TWareLinesGrid;
class TfCurSelector;

// The returned sum of a line: the price times the quantity without an
// offset currency, else the settled sum's share of the quantity (0 for a
// line of no quantity).
double BackLineSum(bool settled, double price, double summSys, double amount, double backAmount);

// Why a line cannot be returned (the box's text), empty when it can.
QString BackAmountError(double backAmount, double amount);

class TfWizBack : public QWidget {
    Q_OBJECT

public:
    explicit TfWizBack(QWidget* parent = nullptr);

    int createdId() const { return m_createdId; }
    ClientDataSet* lines() { return &cdsOperWare; }

    // "Количество товара ..." of the current line.
    void CalcAmount();

    ClientDataSet cdsOperFin;
    ClientDataSet cdsOperWare;
    QLineEdit* edSrc = nullptr; // "Свой объект"
    QLineEdit* edRepr = nullptr; // "Чужой объект"
    QLineEdit* edContrAgent = nullptr; // "Контрагент"
    QLineEdit* edBusiness = nullptr; // "Бизнес"
    TfCurSelector* fCurSelector1 = nullptr; // "Валюта"
    TfCurSelector* fCurSelector2 = nullptr; // "Зачтено"
    TWareLinesGrid* gbWare = nullptr;
    QAction* aCalcAmount = nullptr;

protected:
    // Opens the source operation's header and lines; a source of another
    // direction or without a representative raises wrongSource.
    void openSource(int operId, bool typeIn, const QString& wrongSource);
    // The checks of the lines ("Список товаров пуст!", the quantities),
    // stopping at the first failure with its box; the failing line stays current.
    bool checkLines();
    // Stock, average price and currency of the current line's goods at the
    // warehouse (per base unit); raises "Ошибка при подсчете себестоимости".
    void GetLineCost(const QVariant& warehouse, double& price, QVariant& currency, double& stock);
    // Shows the lines; with valued at cost, the return's unit cost
    // `BackPrice` and its sum beside the settled sum.
    void showLines();
    // The form of the header rows, for the wizard's own rows.
    QFormLayout* headerForm() const { return m_form; }
    // The row of "Свой объект", for a button beside it.
    QHBoxLayout* srcRow() const { return m_srcRow; }
    // Runs fn with the grid's updates off.
    void withLinesFrozen(const std::function<void()>& fn);
    // Runs the creation in one server transaction with the wait cursor and
    // the grid's updates off; a failure leaves the created id -1 and passes on.
    bool createInTransaction(const std::function<void()>& create);

    QVariant m_business;
    QVariant m_curOper; // the settlement currency when the source has one
    QVariant m_curSys;
    QVariant m_curBsn;
    QVariant m_repr;
    QVariant m_warehouse;
    int m_source = -1;
    int m_createdId = -1;
    bool m_valuedAtCost = false;

private:
    void createLines();

    QFormLayout* m_form = nullptr;
    QHBoxLayout* m_srcRow = nullptr;
};

} // namespace qrt::client
