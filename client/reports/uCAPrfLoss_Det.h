#pragma once

// The operation lines behind a row of a result report ("dsPrfLoss"), with
// the kinds of result chosen: a grid with sums in its footer, the business's
// extra-data columns, the operation of a row opened, copied or deleted, the
// export. The period travels in hidden pickers so that "Перечитать" reads
// the same bounds again.

#include "ClientDataSet.h"
#include "ReportRecords.h"
#include "ReportWindow.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QPushButton;
class QTimeEdit;
class QToolBar;

namespace qrt::client {

class DataGrid;
class TfBsnSelector;

// A moment in a date picker and a time picker, each with its tick box.
struct MomentPickers {
    QCheckBox* dateOn = nullptr;
    QDateEdit* date = nullptr;
    QCheckBox* timeOn = nullptr;
    QTimeEdit* time = nullptr;

    // Empty: date unticked; 23:59:59 and some milliseconds: the date alone;
    // else date and time, the time ticked when it is not 00:00.
    void put(const QVariant& moment);
    // Unticked date: Null; a ticked time: date and time; the date alone:
    // the day's end (endOfDay) or its start.
    QVariant get(bool endOfDay) const;
};

class TCAPrfLoss_Det : public TReportWindow {
    Q_OBJECT

public:
    TCAPrfLoss_Det();
    ~TCAPrfLoss_Det() override;

    // Takes the record (its own copy) and reads the lines.
    void LoadDetail(const TPL_DetailData& data);
    void LoadData(const TParamBlnc&) override { }
    void TakeFilter(TParamBlnc&) override { }
    // "Перечитать": the selector's business and the pickers' period, then a read.
    void Button1Click();
    // Removes the money and offset columns (the goods detail).
    void removeMoneyColumns();
    const TPL_DetailData& data() const { return m_data; }

    TfBsnSelector* fBsnSelector1 = nullptr;
    QPushButton* Button1 = nullptr;
    MomentPickers from;
    MomentPickers to;
    QToolBar* ToolBar1 = nullptr;
    QAction* aCopy = nullptr;
    QAction* aOpen = nullptr;
    QAction* aDelete = nullptr;
    QAction* aExcel = nullptr;
    QAction* aAnaliz = nullptr;
    QAction* aSetting = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    ClientDataSet cdsPrfLoss;

private:
    void buildColumns();
    void loadExtDataColumns(int business);
    void updateActions();
    // Opens the current row's operation: read-only, a copy or for deletion.
    void openRow(bool copy, bool deleting);
    QString layoutKey() const;

    TPL_DetailData m_data;
    ClientDataSet m_cdsExtDataDict;
    int m_extBusiness = -1;
};

// Opens a detail window: without skipKinds the kinds dialog first (Cancel
// opens nothing); with it the money and offset columns are left out. An
// error frees the window and reaches the caller with its text.
void ShowCAPrfLoss_Det(const QString& title, TPL_DetailData data, bool skipKinds);

} // namespace qrt::client
