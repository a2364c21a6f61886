#pragma once

// The goods catalogue of a business: the category tree on the left; in the
// middle either the sub-categories of the selected category or its goods
// with a name filter, above the selected item's stock per warehouse; the
// goods finder on the right. Goods are found by code or name and created,
// changed, deleted and created in bulk from here.

#include "ClientDataSet.h"
#include "ListFrame.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;
class QTreeWidgetItem;

namespace qrt::client {

class DataGrid;
class TfTreeChItem;
class TfWareCtgTree;
class TfWareFinder;

class TfWare : public TListFrame {
    Q_OBJECT

public:
    explicit TfWare(QWidget* parent = nullptr);
    ~TfWare() override;

    // Loads the tree of the business and shows the goods item.
    void InitWare(const QVariant& goods, const QVariant& business, bool hostFlag1, bool hostFlag2,
        const QVariant& disabledFilter);
    // The same with a warehouse whose stock row is bold and first.
    void InitWareWH(const QVariant& goods, const QVariant& business, bool hostFlag1, bool hostFlag2,
        const QVariant& warehouse, const QVariant& disabledFilter);
    // Reloads the goods of the category standing on the item (-1: the current one).
    void LoadWares(const QVariant& goodsToLocate, const QVariant& category);
    // Selects the item's category in the tree and stands on the item.
    bool LocateGoods(const QVariant& goodsId);
    // The goods list's category; -1 when it is Null.
    QVariant GetCurCtgID() const;
    // The current item's id; Null while the list is closed.
    QVariant GetGoodsID() const;
    QString GetGoodsName() const;

    // Reads the sizes and recent codes kept under the owner window's class;
    // they are written back when the frame is destroyed.
    void loadState();
    // The settings key of those values; empty while the frame has no owner window.
    QString stateKey() const;

    // Handlers hosts call.
    void fWareCtgTree1TreeView1Change(QTreeWidgetItem* node);
    void dsWaresListDataChange();

    // Search by code: Enter in the code box, and its button.
    void SearchCodeEnter();
    void SearchCodeClick();
    // Locates the item with the code; false when none.
    bool SearchByCode(const QString& code);
    void ToggleFinder();
    // The stock of the current item (after the timer).
    void LoadStock();

    ClientDataSet cdsPriceList_G;
    TfWareCtgTree* fWareCtgTree1 = nullptr;
    TfTreeChItem* fTreeChItem1 = nullptr;
    TfWareFinder* fWareFinder1 = nullptr;
    QStackedWidget* pcCldObj = nullptr;
    QWidget* tsCtg = nullptr;
    QWidget* tsWare = nullptr;
    QWidget* pnFind = nullptr;
    QWidget* pnAmount = nullptr;
    QComboBox* edFilter = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QToolButton* SpeedButton22 = nullptr;
    DataGrid* RxDBGrid1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* pmStock = nullptr;

    QAction* aNewWare = nullptr;
    QAction* aPropWare = nullptr;
    QAction* aDelWare = nullptr;
    QAction* aRefresheWare = nullptr;
    QAction* aGreedToExcel = nullptr;
    QAction* aReVal = nullptr;
    QAction* aNewWareMM = nullptr;
    QAction* aReValWH = nullptr;
    QAction* aMov = nullptr;
    QAction* aRepRez = nullptr;
    QAction* aRefreshe = nullptr;

private:
    void buildActions();
    void buildLayout();
    void defineFields();
    void updateStockActions();
    bool hasGoods() const;
    bool inRealCategory() const;
    void pickFound(int goodsId, int ctgId);
    // Gives the side panes and the stock their remembered sizes whenever the
    // splitters resize.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void fitPanes();

    void aNewWareExecute();
    void aPropWareExecute();
    void aDelWareExecute();
    void aGreedToExcelExecute();
    void aNewWareMMExecute();
    void aMovExecute();

    QVariant m_business;
    QVariant m_disabled;
    bool m_hostFlag1 = false;
    bool m_hostFlag2 = false;
    QVariant m_category = -1;
    QVariant m_highlight;
    QStringList m_codesToWrite;
    bool m_codesSearched = false;
    QSplitter* m_split = nullptr;
    QSplitter* m_stockSplit = nullptr;
    // Remembered pane sizes (pixels).
    int m_treeWidth;
    int m_finderWidth;
    int m_stockHeight = 0; // 0: the splitter's own share
};

// The goods id a typed code stands for when no item carries it: the digits
// after the last "-" of a generated code, else the last five characters of a
// code longer than 8; -1 when they are no number.
int GoodsIdFromCode(const QString& code);

} // namespace qrt::client
