#pragma once

// What the goods movement and average stock frames share: the period
// pickers, the refresh and "Поиск" buttons, the tool bar ("Просмотр", "В
// Excel"), the goods tree over its data set with its popup menu and
// "Переоценить", the business the goods finder searches in, the warehouse a
// revaluation uses, and the tree's height kept under the host window.

#include "DataTree.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QAction;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace qrt::client {

class ClientDataSet;

class TGoodsTreeFrame : public QWidget {
    Q_OBJECT

public:
    // className names the frame's keys; nodeField, parentField and goodsField
    // are the tree's key fields in the data set.
    TGoodsTreeFrame(QWidget* parent, const QString& className, ClientDataSet* ds, const QString& nodeField,
        const QString& parentField, const QString& goodsField);
    ~TGoodsTreeFrame() override;

    // Focuses the first node, depth first, of the goods item, else of the node key (-13: none).
    void LocateNode(qint64 goods, qint64 nodeKey);
    // The current node's goods and node key, -13 for none (and for key -1).
    TreeSpot focusedSelection() const;
    // "Поиск": the goods finder on the frame's business; a goods item picked there is focused.
    void SpeedButton2Click();
    // The business "Поиск" searches in and the warehouse "Переоценить" uses.
    void setBusiness(const QVariant& business) { m_business = business; }
    QVariant business() const { return m_business; }
    QVariant warehouse() const { return m_warehouse; }
    // Offers "Переоценить" only when on (a warehouse backs it).
    void setRevaluation(bool on);
    // The first day from 00:00:00.000 and the last to 23:59:59.999.
    QVariant dateFrom() const;
    QVariant dateTo() const;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* aPreview = nullptr;
    QAction* aExcel = nullptr;
    QAction* aReVal = nullptr;
    QLabel* lbInfo = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;
    QSplitter* Splitter1 = nullptr;

protected:
    // The row under the tool bar for the frame's own controls.
    QHBoxLayout* controlRow() const { return m_controls; }
    // Puts a widget below the tree (the journal), in the splitter.
    void addBelowTree(QWidget* below);
    void setWarehouse(const QVariant& warehouse) { m_warehouse = warehouse; }
    // Where the tree's column layout is kept (under the root): read now,
    // written when the frame goes.
    void keepTreeLayout(const QString& key);
    // The data set the tree shows from now on (same key fields).
    void setTreeDataSet(ClientDataSet* ds);
    // After a read: collapsed, the first top node expanded.
    void showFirstNode() { dxDBTreeList1->collapseToFirst(false); }
    virtual bool printLandscape() const { return true; }

    ClientDataSet* m_ds;
    QString m_className;
    QString m_nodeField;
    QString m_parentField;
    QString m_goodsField;

private:
    QString heightKey() const;
    void revalue();

    QHBoxLayout* m_controls = nullptr;
    QVariant m_business;
    QVariant m_warehouse;
    bool m_revaluation = true;
};

} // namespace qrt::client
