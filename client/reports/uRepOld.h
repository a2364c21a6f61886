#pragma once

// "Не используемые контрагенты" (mode 100) and "Не используемые товары"
// (mode 200): the counterparties or goods of a business unused since the end
// of a chosen year, each opened in the catalogue on request.

#include "ClientDataSet.h"
#include "ReportWindow.h"

class QComboBox;

namespace qrt::client {

class DataGrid;
class TfBsnSelector;

class TRepOld : public TReportWindow {
    Q_OBJECT

public:
    explicit TRepOld(int mode);
    ~TRepOld() override;

    void LoadData(const TParamBlnc&) override { Reload(); }
    void TakeFilter(TParamBlnc&) override { }
    // Reads the objects of the business unused since 31 December of the year.
    void Reload();
    // "В каталог": the catalogue standing on the current row's object.
    void ToDict();
    int mode() const { return m_mode; }

    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbYear = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnExcel = nullptr;
    QAction* aToDict = nullptr;
    QAction* aExcel = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    ClientDataSet cdsOld;

private:
    void updateActions();
    QString layoutKey() const;

    int m_mode;
};

// Opens the window of the mode (100 counterparties, 200 goods).
void ShowRepOld(int mode);

} // namespace qrt::client
