#pragma once

// The balances part of the journal subsystem as others reach it: its set-up
// (the rate history and the archive of balance closings), the record that
// says which figure of a balance is detailed, and the light operations
// journal that detail windows of reports, budgets and costing embed.

#include <QVariant>
#include <QWidget>

class QAction;
class QToolBar;

namespace qrt::client {

class ClientDataSet;
class DataGrid;
class WindowCatalogue;

// Registers the openers of "История изменения курсов" and "Архив закрытия балансов".
void SetupJournalBalances(WindowCatalogue& catalogue);

// Parameters of the balance detail windows: the business, the period or
// moment and the figure (the first switch set).
struct TBlnDetailData {
    QVariant id_business;
    QVariant id_Rep;
    QVariant id_X;
    int OrdNum = 0;
    QVariant DateFrom;
    QVariant DateTo;
    bool isRawZ = false;
    bool isNotRawZ = false;
    bool isCRN = false;
    bool isUp = false;
    bool isDown = false;
    bool Spare4 = false;
    bool isInFromManuf = false;
    QVariant id_Acc;
    QVariant id_Manufact;
    QVariant id_CA;
};

// From the first of this month (Clock) to today.
void InitBlnDetailData(TBlnDetailData& p);

// The light operations journal: a grid of operation rows its host fills,
// either through LoadBlnDetail (provider "dsBlnDetail") or by showing a data
// set of its own (setDataSet), with the journal's actions on the rows.
class ArcLiteFrame : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The frame's own data set over "dsBlnDetail".
    virtual ClientDataSet* cdsArcLite() = 0;
    // The data set the grid shows (dsArc): the own one unless a host set another.
    virtual ClientDataSet* dataSet() const = 0;
    virtual void setDataSet(ClientDataSet* dataSet) = 0;
    virtual DataGrid* grid() const = 0;
    // The second tool bar with the title-filter strip, hidden until a host shows it.
    virtual QToolBar* toolBar2() const = 0;
    // "Обновить", hidden until a host shows it.
    virtual QAction* refreshAction() const = 0;
    // WorkSum with four decimals (on at creation).
    virtual void setShowWorkSum4(bool on) = 0;
    virtual void LoadBlnDetail(const TBlnDetailData& data) = 0;
    virtual void LoadExtDataColumns(const QVariant& business) = 0;
};

// A new light journal frame under the parent (made by the frame's unit).
ArcLiteFrame* NewArcLite(QWidget* parent);

} // namespace qrt::client
