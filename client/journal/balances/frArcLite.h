#pragma once

// The light operations journal frame: a grid of operation rows in the
// journal's look that its host fills (the balance detail through
// "dsBlnDetail", or a data set of the host's own), with the journal's
// actions on the rows, client filters by kind, handler and visa, the totals
// window and a status bar with the count, the clicked value and the sum of
// the selection.

#include "ClientDataSet.h"
#include "JournalBalances.h"

class QLabel;
class QMenu;
class QStatusBar;

namespace qrt::client {

class TEhGridFilter;
struct ArcRowState;

class TfArcLite : public ArcLiteFrame {
    Q_OBJECT
public:
    explicit TfArcLite(QWidget* parent = nullptr);
    ~TfArcLite() override;

    // --- the host's inputs ------------------------------------------------
    ClientDataSet* cdsArcLite() override { return &m_cdsArcLite; }
    ClientDataSet* dataSet() const override { return m_ds; }
    void setDataSet(ClientDataSet* dataSet) override;
    DataGrid* grid() const override { return RxDBGrid1; }
    QToolBar* toolBar2() const override { return ToolBar2; }
    QAction* refreshAction() const override { return aRefreshe; }
    void setShowWorkSum4(bool on) override;
    // Reads "dsBlnDetail" for the record: its business, its first day to the
    // day after its last, its six switches and production unit; then the
    // client filter.
    void LoadBlnDetail(const TBlnDetailData& data) override;
    // Shows the extra-parameter columns the business's dictionary marks
    // visible, titled "Бюджет|" and the parameter's name; then the layout.
    void LoadExtDataColumns(const QVariant& business) override;

    // Re-reads the data set standing on the operation (-1: the current
    // row's), else on the same record number or the last row.
    void RefreshLite(int operId);
    // The data set's filter from the kind, handler and visa menus.
    void ApplyClientFilter();
    // Opens the current row's operation in its editor.
    void OpenOper();
    // Withdraws the current operation's visa after the question.
    void UnVisa();

    bool ShowWorkSum4 = true;
    DataGrid* RxDBGrid1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    TEhGridFilter* EhGridFilter1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* pmOperFilter = nullptr;
    QMenu* pmUser = nullptr;
    QMenu* pmViza = nullptr;
    QAction* aProperty = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* Action1 = nullptr;
    QAction* aGreedToExcel = nullptr;
    QAction* aStng = nullptr;
    QAction* aShowArcAnaliz = nullptr;
    QAction* aBuffAdd = nullptr;
    QAction* aBuffDel = nullptr;
    QAction* aUnViza = nullptr;
    QAction* aValList = nullptr;
    QAction* aCopySel = nullptr;
    QAction* aSetBJItem = nullptr;
    QAction* aSelBJGrp = nullptr;
    QAction* aSelectAll = nullptr;
    QList<QAction*> newActions; // Создать: складская, финансовая, взаимозачет, пустая

    // The status panels: record count, clicked value, selection sum.
    QString statusText(int panel) const;
    int frozenColumns() const { return m_frozen; }

private:
    void buildActions();
    void buildColumns();
    void buildFilterMenus();
    void updateState();
    // The current row, then the marked ones, for the budget item.
    QList<ArcRowState> budgetRows() const;
    void applyFloatColumns();
    void showClickedValue();
    void LoadLayout();
    void SaveLayout();
    QString layoutKey() const;
    QAction* menuItem(QMenu* menu, const QString& name, const QString& caption, bool checked, bool radio);

    ClientDataSet m_cdsArcLite;
    ClientDataSet m_cdsExtDataDict;
    ClientDataSet* m_ds = nullptr;
    QList<QLabel*> m_panels;
    QList<std::pair<QAction*, std::function<bool()>>> m_rules;
    int m_clickedColumn = -1;
    int m_frozen = 0;
    bool m_layoutLoaded = false;
};

} // namespace qrt::client
