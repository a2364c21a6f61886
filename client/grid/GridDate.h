#pragma once

// The layout of the currency column grids: leading columns, a pair of
// columns per currency, and optional named columns the user can hide and
// reorder; kept per user in the settings store. EditGridColumns is the
// dialog in which the user chooses and orders the optional columns.

#include "QrtValue.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QListWidget;
class QPushButton;
class QTableView;

namespace qrt::client {

class TGridDate;

// One optional column.
class TColObj {
public:
    int ColNum = 0; // order number
    QString Caption;
    QString Name; // the field it shows; names its settings values
    bool Visible = true;
    int GridColumn = -1; // the grid column it is drawn in; -1 none
    TGridDate* Owner = nullptr;
};

// One currency of the grid (two adjacent grid columns) with its total line.
class TCur_obj {
public:
    int Key = 0; // currency id
    QString Name; // short name
    Decimal SummOut;
    Decimal SummIn;
    Decimal SaldoEnd;
    Decimal SaldoBeg;
};

class TGridDate {
public:
    TGridDate();
    ~TGridDate();
    TGridDate(const TGridDate&) = delete;
    TGridDate& operator=(const TGridDate&) = delete;

    // Order -1: the number of columns plus 1.
    TColObj* AddColumn(int colNum, const QString& caption, const QString& name, bool visible);
    TCur_obj* AddCurrency(int key, const QString& shortName, const Decimal& summOut, const Decimal& summIn,
        const Decimal& saldoEnd, const Decimal& saldoBeg);
    void Clear();
    void ClearColumns();
    void ClearCurrencies();
    void DetachColumns();

    // Visible optional columns plus two per currency.
    int GetColCount() const;
    TColObj* GetColumn(int index) const { return m_columns.at(index); }
    int ColumnCount() const { return int(m_columns.size()); }
    TCur_obj* GetCurrency(int index) const { return m_currencies.at(index); }
    int CurrencyCount() const { return int(m_currencies.size()); }
    // 2 * index + LastLeadCol + 2, one less for the first of the pair; the
    // last currency with the key counts; -1 when none has it.
    int GetCurrencyCol(int key, bool firstOfPair) const;
    TColObj* GetVisibleColumn(int index) const { return m_visible.at(index); }
    int VisibleCount() const { return int(m_visible.size()); }
    // Without regard to letter case; false when there is no such column.
    bool IsColumnVisible(const QString& name) const;

    static void SortColumns(QList<TColObj*>& list);
    void RebuildVisible();

    // Under the key ("\SOFTWARE\QJ\Vxlr_QRT\..."): widths of the leading
    // columns, and order, visibility and width of each optional column.
    bool LoadFromRegistry(const QString& key);
    void SaveToRegistry(const QString& key);

    // The columns in their list order (the dialog reorders it).
    QList<TColObj*>& columns() { return m_columns; }

    int LastLeadCol = 0;
    QPointer<QTableView> Grid;
    // Kept for the window's total line.
    QString CurName;
    Decimal Summ1;
    Decimal Summ2;

private:
    QList<TCur_obj*> m_currencies;
    QList<TColObj*> m_columns;
    QList<TColObj*> m_visible;
};

// The dialog "Настройка": a checked list of the optional columns in order.
class TfrmEditGridColumns : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditGridColumns(TGridDate& model, QWidget* owner = nullptr);
    ~TfrmEditGridColumns() override;

    QListWidget* lbColumns;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Writes positions and check marks back into the model.
    void applyToModel();

public slots:
    void moveUp();
    void moveDown();
    void checkAll(bool on);
    void updateButtons();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TGridDate& m_model;
    bool m_placed = false;
};

// True when the user confirmed; the caller rebuilds the visible list.
bool EditGridColumns(TGridDate& model, const QString& caption = {});

} // namespace qrt::client
