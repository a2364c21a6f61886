#pragma once

// The revaluation frame (TfWizReVal): a warehouse, a representative and the
// goods of the warehouse with their stock, current and new average price.
// Saving writes the whole stock of each line off at its average price and
// takes it back at the new price (two approved warehouse operations), books
// the difference as an approved offset with the representative, and asks the
// server that the write-off took the whole stock, all in one server
// transaction.

#include "ClientDataSet.h"
#include "SelectedObj.h"

#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TWareLinesGrid;

class TfWizReVal : public QWidget {
    Q_OBJECT

public:
    explicit TfWizReVal(QWidget* parent = nullptr);

    // The warehouse (Null for none) and a goods item to list (0 or less for none).
    void InitReVal(const QVariant& warehouse, int goods);
    // "Добавить товар": the goods picker of the warehouse's business.
    void AddReValWare();
    // Stock and average price of the current line at the chosen warehouse;
    // the new price starts at the current one.
    void FillLineCost();
    // The input check behind OK; each failure is an error box.
    bool CheckReVal();
    // Creates, approves and checks the operations; raises on failure with
    // nothing written.
    bool CreateReValOpers();
    void aDelWareExecute();
    void aSummExecute();
    // "..." of the warehouse and of the representative.
    void BitBtn1Click();
    void BitBtn4Click();
    // A warehouse as the picker returns it; the listed lines are read again.
    void applyWarehouse(const TSelectedObj& sel);
    void applyRepr(const TSelectedObj& sel);

    // The write-off operation once created, else 0.
    int createdId() const { return m_created; }
    ClientDataSet* lines() { return &cdsOperWare; }

    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* edWH = nullptr;
    QLineEdit* edRepr = nullptr;
    QLineEdit* edCA = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    TWareLinesGrid* gbWare = nullptr;

private:
    void prepareLines();
    void appendGoods(const QVariant& goods, const QString& name);
    bool requireWarehouse();
    // A failed check: the box, the line and column made current.
    bool refuse(const QString& caption, const QString& text, int line = -1, const QString& field = {});
    void createOpers();

    ClientDataSet cdsOperWare;
    TSelectedObj m_warehouse;
    TSelectedObj m_repr;
    int m_created = 0;
};

} // namespace qrt::client
