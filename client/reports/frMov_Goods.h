#pragma once

// The goods movement frame of one warehouse: the tree of categories and
// goods with the opening state, out, in, the closing state and its average
// price and the reserve block, the local filters, a red row where the
// difference falls below -50, and below it the read-only journal of the
// goods item focused, read once the focus rests for half a second.

#include "ClientDataSet.h"
#include "GoodsTreeFrame.h"
#include "WindowCatalogue.h"

class QCheckBox;
class QTimer;

namespace qrt::client {

struct TParamBlnc;

// The local filters of the movement frames.
struct MovFilter {
    bool move = false; // "Только с движением"
    bool summ = false; // "Только с остатками"
    bool rez = false; // "Только с резервом"
};

// Whether a row of the one-warehouse frame is hidden: its figures all below
// 0.005 in absolute value for a ticked filter.
bool MovGoodsRowHidden(const RecordRef& row, const MovFilter& filter);
// The reserve left: reserved - issued when reserved is at least issued, else Null.
QVariant DeltaRez(const QVariant& reserved, const QVariant& issued);
// A row is red when its difference is below -50.
bool MovRowRed(const QVariant& amountDelta);

class TfMov_Goods : public TGoodsTreeFrame {
    Q_OBJECT

public:
    // hostName: the host window's class, naming the journal's layout keys.
    TfMov_Goods(QWidget* parent, const QString& hostName);
    ~TfMov_Goods() override;

    // Loads the period (members 2, 3), warehouse (7) and business (0) of the
    // record, then focuses its goods item (member 19).
    void Initialize(const TParamBlnc& filter, bool showEmpty);
    void LoadTree(const QVariant& warehouse, const QVariant& business, bool showEmpty);
    // Reads again and stands on the same node.
    void BitBtn2Click();
    // The operations of the current goods node; none for a category.
    void LoadGoodsOps();
    // All numbers but the reserve left in this format.
    void setNumberFormat(const QString& format);

    // The host keeps here the warehouse the frame was last loaded for.
    int Tag = 0;

    ClientDataSet cdsMovGoods;
    ClientDataSet cdsArcWare;
    QCheckBox* cbMove = nullptr;
    QCheckBox* cbSumm = nullptr;
    QCheckBox* cbRez = nullptr;
    QTimer* Timer1 = nullptr;
    QAction* aExportOps = nullptr;
    QWidget* fArc1 = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void applyFilters();
    void updateExportOps();

    EmbeddedJournal m_journal;
    bool m_showEmpty = false;
    bool m_nodeHandler = true;
};

} // namespace qrt::client
