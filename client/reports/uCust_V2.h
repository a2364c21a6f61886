#pragma once

// The cost reports (custom reports 2 to 4): sections nested as the user
// defines them with compensations, costs, the costs to include in the cost
// price (costs less compensations), the plan and the difference to plan;
// the footers add up the top-level sections. A section's detail and the
// operations of no section open in the balance detail's custom-report mode.

#include "uCustReport.h"

namespace qrt::client {

class TCust_V2 : public TCustReport {
    Q_OBJECT

public:
    TCust_V2();

    QAction* aDetail = nullptr;
    QAction* aUndefined = nullptr;
    QAction* aAddChild = nullptr;

    // Opens the balance detail of the row's section (id_X) titled with the
    // caption and the row's name.
    void showDetail(const QVariant& idX, const QString& name);

protected:
    void setExtraParams() override;
    void updateActions() override;
};

// Opens the window for the report, named after it; the data are read by
// "Перечитать". Any error closes it silently.
void ShowCust_V2(int reportId);

} // namespace qrt::client
