#pragma once

// The goods movement frame over lists of warehouses or of counterparties a
// host supplies: the tree of categories and goods with the opening state,
// out, in and the closing state, local filters that hide only zeros, and
// below it the read-only journal of the goods item focused, read at once.
// The mode picks the providers: below 101 warehouses, 101 to 200
// counterparty lists, from 201 one counterparty.

#include "ClientDataSet.h"
#include "GoodsTreeFrame.h"
#include "WindowCatalogue.h"
#include "frMov_Goods.h"

#include <functional>

class QCheckBox;

namespace qrt::client {

// The id lists a host supplies at each read ("1,2,3"; Null: none chosen).
struct MovSuppliers {
    std::function<QVariant()> warehouses;
    std::function<QVariant()> warehouseGroups;
    std::function<QVariant()> goods;
    std::function<QVariant()> goodsGroups;
    std::function<QVariant()> counterparties;
    std::function<QVariant()> counterpartyGroups;
};

// Whether a row of this frame is hidden: only figures all exactly zero.
bool MovWareUnRowHidden(const RecordRef& row, const MovFilter& filter);

class TfMov_WareUn : public TGoodsTreeFrame {
    Q_OBJECT

public:
    TfMov_WareUn(QWidget* parent, const QString& hostName);

    void Initialize(int mode, const QVariant& business, const MovSuppliers& suppliers);
    // Reads the tree of the mode.
    void LoadTree();
    // Reads again and stands on the same node.
    void BitBtn2Click();
    int mode() const { return m_mode; }

    // The refresh button's handler; a host may put its own check in front.
    std::function<void()> onRefresh;

    ClientDataSet cdsMov;
    ClientDataSet cdsCAWare_Mov;
    ClientDataSet cdsUnArcWare;
    ClientDataSet cdsUnArcWare_CA;
    ClientDataSet cdsWareCASmp;
    QCheckBox* cbMove = nullptr;
    QCheckBox* cbSumm = nullptr;
    QAction* aExportOps = nullptr;
    QWidget* fArc1 = nullptr;

    ClientDataSet* treeDataSet();
    ClientDataSet* journalDataSet();

private:
    void loadOps();
    void applyFilters();
    QVariant supplied(const std::function<QVariant()>& supplier) const;

    EmbeddedJournal m_journal;
    MovSuppliers m_suppliers;
    int m_mode = 0;
};

} // namespace qrt::client
