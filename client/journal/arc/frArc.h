#pragma once

// The operations journal frame (TfArc): the rows of one business and period
// from "dsArc2" (or a host's data set with the journal's field names), the
// period and filter menus, the grid with its bands, footer sums and cell
// looks, the client filters, the layout kept per user, window and business,
// the change messages of the editors (single-operation refresh, collected
// ids) and every action on the listed operations.

#include "ArcBulk.h"
#include "ArcFilters.h"
#include "ClientDataSet.h"
#include "DataSetFilter.h"
#include "OperRecords.h"
#include "SharedRecords.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace qrt::client {

class ArcBudgetMenu;
class DataGrid;
class GridFrozenColumns;
class TEhGridFilter;
struct ArcOpenRequest;

class TfArc : public QWidget {
    Q_OBJECT

public:
    // hostName: the class name of the window the frame belongs to, naming its
    // settings keys; empty for a frame whose layout is not kept.
    explicit TfArc(QWidget* parent = nullptr, const QString& hostName = {});
    ~TfArc() override;

    // The frame's own journal data set and the one the grid shows.
    ClientDataSet* cdsArcOld() { return &m_cds; }
    ClientDataSet* dataSet() const { return m_ds; }
    // Shows a host's data set (rows with the journal's field names); nullptr
    // returns to the frame's own.
    void setDataSet(ClientDataSet* dataSet);
    DataGrid* grid() const { return m_grid; }
    // The leading columns kept in place (FFrozenColCnt of the layout memory).
    GridFrozenColumns* frozenColumns() const { return m_frozen; }
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QString hostName() const { return m_hostName; }

    void SetParams(const TParamBlnc& p);
    void SetBusiness(const QVariant& business);
    // Copies the menu filters into the own data set's parameters and re-reads.
    void ApplyOperFilter(int id = -1, bool mirror = false);
    // Re-reads and stands on (id, mirror); -1 the current row's operation.
    void RefreshArc(int id = -1, bool mirror = false);
    // Re-reads only the operation and the collected ones, keeping the rest.
    void RefreshRows(int id, bool mirror);
    void DeleteOperRows(int id);
    void ClearOperVisa(int id);
    void ApplyClientFilter();
    // A host's narrowing of the rows under every client filter (the default
    // expression: none); applied at once.
    void setHostFilter(const FilterExpr& filter);
    void SetReadOnly(bool on);
    void HideEditActions();
    void SetReportMode();
    void SetShowExtData(bool on);
    // With the user's simple-mode option: the rarely used buttons and menu items hidden.
    void ApplySimpleMode();
    void LoadLayout();
    void SaveLayout();
    void UpdateFilterButtons();

    // Collected ids of new operations (negative change messages).
    TIDList FIDList;
    bool FBusy = false;
    int FCurCol = -1;
    bool FReadOnly = false;
    QVariant FBusiness;
    int FFrozenColCnt = -1;
    bool FShowExtData = false;
    std::function<void(int)> FOnOperChanged;
    bool FCanCopyArcLayout = true;
    QVariant FOperParent;
    bool FCanRefresh = true;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QWidget* pnDate = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QWidget* pnFlt = nullptr;
    // The named-constants panel beside the grid (hidden until "Параметры").
    QWidget* pnParam = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLineEdit* edFlt = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* pmOperFilter = nullptr;
    QMenu* pmViza = nullptr;
    QMenu* pmUser = nullptr;
    QMenu* pmSetDate = nullptr;
    QMenu* mpGrid = nullptr;
    QToolButton* btnOperFilter = nullptr;
    QToolButton* btnViza = nullptr;
    QToolButton* btnUser = nullptr;
    QToolButton* btnCreate = nullptr;
    QAction* menuItem(const QString& name) const { return m_items.value(name); }

    // Applies the text filter at once (the edit waits 220 ms after typing).
    void applyTextFilter();
    // Runs a bulk action over the selected rows (the current one when none
    // is selected); answers the refused operations, already shown to the user.
    QList<ArcRefusal> runBulk(ArcBulkAction action);

signals:
    void rowsRead();

protected:
    bool event(QEvent* e) override;

private:
    void buildControls();
    void buildMenus();
    void buildActions();
    QAction* addArcAction(
        const QString& name, const QString& caption, std::function<void()> run, std::function<bool()> enabled = {});
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, bool checked, QActionGroup* group);
    void updateActions();
    void onRowChanged();
    void showCellValue();
    void showSelectionSum();
    void NotifyOwner(int id);
    void positionOn(int id, bool mirror, int oldRecNo);
    void reopenOwn();
    void applyExtDataTitles();
    void applyPeriod(int preset);
    // A change of the period or of the kinds shown: the journal's own rows,
    // once read, are read again for it.
    void filterChanged();
    void watchSearchTexts();
    QString layoutKey() const;
    QString menuKey() const;
    void loadMenuMemory();
    void buildParamPanel();
    void showParamPanel(bool on);

    // Rows and the operations of the current row.
    bool hasRows() const;
    std::optional<ArcRowState> currentState() const;
    QList<ArcRowState> selectedStates() const;
    QVariant cur(QStringView field) const;
    int curKind() const;
    bool curApproved() const;
    bool noVisaRow() const;

    // Actions.
    void OpenOper(ArcOpenRequest request, int kind = -1);
    // Opens the current row's operation with the request as the setup leaves it.
    void openRow(const std::function<void(ArcOpenRequest&)>& setup);
    // A copy of the current row's operation in the editor of the kind, with one more flag set.
    void copyRowAs(int kind, bool ArcOpenRequest::*flag);
    void newOper(int kind, std::function<void(ArcOpenRequest&)> setup);
    void setMark(bool on);
    void SetOperUser(const QVariant& user);
    void SetKoeffSelected(int koeff);
    void unvisaCurrent();
    void bulk(ArcBulkAction action, const QString& question, const QString& caption);
    void PutToBuffer(int buffer);

    ClientDataSet m_cds;
    ClientDataSet m_ones;
    ClientDataSet m_extDict;
    ClientDataSet* m_ds = nullptr;
    QString m_hostName;
    DataGrid* m_grid = nullptr;
    GridFrozenColumns* m_frozen = nullptr;
    TEhGridFilter* m_gridFilter = nullptr;
    QTimer* m_fltTimer = nullptr;
    // Typed dates wait this long for the next keystroke before the read.
    QTimer* m_periodTimer = nullptr;
    QLabel* m_status[3] = {};
    QHash<QString, QAction*> m_actions;
    QList<std::pair<QAction*, std::function<bool()>>> m_rules;
    QHash<QString, QAction*> m_items; // menu items by name
    bool m_layoutLoaded = false;
    FilterExpr m_hostFilter;
    // The searched texts of the shown rows, read once a read for the text filter.
    std::shared_ptr<ArcSearchTexts> m_searchTexts = std::make_shared<ArcSearchTexts>();
    QMetaObject::Connection m_rowChanged;
    QMetaObject::Connection m_rowsChanged;
    std::function<void(int)> m_constantsBusiness; // empty while no frame is registered
    int m_paramWidth = 220;
    ArcBudgetMenu* m_budgetMenu = nullptr;
    QAction* m_expImp = nullptr; // the tool bar's "Эксп./Имп." button
};

} // namespace qrt::client
