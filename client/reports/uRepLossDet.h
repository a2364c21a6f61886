#pragma once

// The operations behind one cell of a cost report or of the comparison of
// monthly results, or the costs that fall into no report: the light journal
// over "dsRPT_NewRepTree" with the part of each row in the cell (WorkSum).
// The record (TLossDetailData) names the report (-26: the costs of no
// report, 0: the comparison), the group (Str3) and item (Str4) by name and
// the month (1..12; 13 the average; 14 or 0 the year).

#include "ClientDataSet.h"
#include "ReportRecords.h"
#include "ReportWindow.h"

#include <QVariant>

namespace qrt::client {

class ArcLiteFrame;

// The report number of the costs that fall into no report.
inline constexpr int kRepNotInReports = -26;

class TRepLossDet : public TReportWindow {
    Q_OBJECT

public:
    TRepLossDet();

    // Keeps the record and reads its operations.
    void LoadDetail(const TLossDetailData& data);
    void LoadData(const TParamBlnc&) override { }
    void TakeFilter(TParamBlnc&) override { }
    const TLossDetailData& data() const { return m_data; }

    ArcLiteFrame* fArcLite1 = nullptr;
    ClientDataSet cdsDet;

private:
    TLossDetailData m_data;
};

// Opens a detail window with the title; a record of the costs of no report
// (-26) drops its names and month first. A failed load frees the window and
// raises its message.
void ShowRepLossDet(const QString& title, TLossDetailData data);

} // namespace qrt::client
