#pragma once

// What every report window shares: a top-level window of its own, freed
// when closed, keeping its place; the period pickers and the day-bounded
// filter they give; the busy state while it reads; the opener that checks
// the right, shows the window and loads it; and the opening of a row's
// operation read-only in the editor of its kind. TGridReport adds the
// string grid with its tool bar, sum field, exports and printing.

#include "ReportGrid.h"
#include "SharedRecords.h"

#include <QMetaType>
#include <QSet>
#include <QWidget>

#include <functional>

class QAction;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QVBoxLayout;

namespace qrt::client {

// The operation of a report row, kept in its column-0 cell.
struct TOperDate {
    int id_Oper = -1;
    int OperVid = 0;
    bool is_Mirr = false;
    bool OperTypeIn = false;
    QVariant Id_Currency_Offer;
};

// The kinds whose editors a window opens: all of the common table, or
// that table without kind 0 (the windows whose empty operations open nothing).
const QSet<int>& AllOperKinds();
const QSet<int>& OperKindsWithoutEmpty();

// The image of an operation kind in the windows' image list (-1 none), and
// the icon painted for an image.
int OperKindImage(int operVid);
QIcon OperKindIcon(int image);

class TReportWindow : public QWidget {
    Q_OBJECT

public:
    // className names the window's keys; placeKey is where its place is kept
    // (empty: the class name).
    TReportWindow(const QString& className, const QString& caption, const QString& placeKey = {});
    ~TReportWindow() override;

    const QString& className() const { return m_className; }
    // "\SOFTWARE\QJ\Vxlr_QRT\" + the class name (+ suffix).
    QString regKey(const QString& suffix = {}) const;

    // Reads the window's data for the filter (its own copy).
    virtual void LoadData(const TParamBlnc& filter) = 0;
    // The pickers take the filter's days when set; the filter gets the
    // pickers' days, the first from 00:00:00.000, the last to 23:59:59.999.
    void TakePeriod(TParamBlnc& filter);
    // What the opener hands over before the load: the period as a rule.
    virtual void TakeFilter(TParamBlnc& filter) { TakePeriod(filter); }
    void PeriodToFilter(TParamBlnc& filter) const;

    // Opens the operation of the row read-only when its kind is one of the window's.
    void OpenOperation(const TOperDate& oper);

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* btnCancel = nullptr;

    // The common opener: the right (asked with no business; a refusal shows
    // its message and opens nothing), a new window shown and painted, the
    // period, the load. An error frees the window and reaches the caller.
    template <class W, class... Args> static W* Open(int right, TParamBlnc filter, Args&&... args)
    {
        demandRight(right);
        auto* w = new W(std::forward<Args>(args)...);
        try {
            w->showAndPaint();
            w->TakeFilter(filter);
            w->LoadData(filter);
        } catch (...) {
            delete w;
            throw;
        }
        return w;
    }

protected:
    // Frames the window's own content: the period row is made by periodRow().
    QVBoxLayout* mainLayout() const { return m_layout; }
    QWidget* makePeriodRow(const QString& fromCaption, const QString& toCaption);
    void setOperKinds(const QSet<int>& kinds) { m_kinds = kinds; }
    void showAndPaint();
    void showEvent(QShowEvent* e) override;

    // While it lives: the wait cursor and the window disabled.
    class Busy {
    public:
        explicit Busy(QWidget* w);
        ~Busy();

    private:
        QWidget* m_w;
    };

private:
    static void demandRight(int right);

    QString m_className;
    QString m_placeKey;
    QVBoxLayout* m_layout;
    QSet<int> m_kinds;
    bool m_placed = false;
};

// A report over a string grid: tool bar ("Просмотр", "Печать", "Операция",
// "В Excel" and the window's own), the grid, "Сумма:" and "Закрыть".
class TGridReport : public TReportWindow {
    Q_OBJECT

public:
    TGridReport(const QString& className, const QString& caption, const QString& placeKey = {});

    TReportGrid* AdvStringGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* aPreview = nullptr;
    QAction* aPrint = nullptr;
    QAction* aProp = nullptr;
    QAction* aExport = nullptr;

    // The row's operation; nullptr for a row without one.
    const TOperDate* rowOper(int row) const;
    void setRowOper(int row, const TOperDate& oper);
    void clearRowOpers();
    // The first row carrying the operation; -1 when none.
    int findOperRow(int operId) const;
    // The current row's operation id; -1 when it has none.
    int currentOperId() const;
    void refreshSum();

protected:
    virtual QString printTitle() const = 0;
    virtual QString exportTitle() const { return printTitle(); }
    // Adds the grid (and what goes below it), the sum field and the close
    // button below what the window put above.
    // gridHost: the widget that holds the grid (a splitter), in its place.
    void finishLayout(QWidget* belowGrid = nullptr, QWidget* gridHost = nullptr);
    void updatePropAction();

private:
    QList<TOperDate> m_opers;
};

} // namespace qrt::client

Q_DECLARE_METATYPE(qrt::client::TOperDate)
