#pragma once

// The reports a journal row opens ("Карточка счета", "Взаиморасчеты с
// контрагентом", "Движение по складу"): each needs its object set in the row
// and runs the catalogue's report service with a balance filter on the row's day.

#include "SharedRecords.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>

namespace qrt::client {

struct ArcReportAction {
    const char* name; // the action's name
    const char* caption; // its text
    const char* object; // the row's field that must be set
    QVariant TParamBlnc::*target; // where the filter takes it
    bool warehouseMovement; // the business and goods too
    const char* report; // the report's opener
    int mode;
};

inline constexpr ArcReportAction kArcReportActions[] = {
    {"aA2", "Карточка счета", "id_Acc", &TParamBlnc::id_Acc, false, "ShowAccCard_v2", 0},
    {"aB2", "Взаиморасчеты с контрагентом", "id_ContrAgent", &TParamBlnc::id_ContrAgent, false, "ShowBalance_v2", 0},
    {"aWHRep", "Движение по складу", "id_Warehouse", &TParamBlnc::id_Warehouse, true, "ShowMovWH", 1},
};

// A field of the current row; Null when there is none.
using ArcRowValue = std::function<QVariant(QStringView field)>;

// True when the row has the action's object and the reports are in the client.
bool ArcReportReady(const ArcReportAction& action, const ArcRowValue& row);
// The report's filter for the row: its object (the warehouse with the
// business and goods) and both days the row's date.
TParamBlnc ArcReportFilter(const ArcReportAction& action, const ArcRowValue& row);
// Opens the action's report for the row.
void OpenArcReport(const ArcReportAction& action, const ArcRowValue& row);

} // namespace qrt::client
