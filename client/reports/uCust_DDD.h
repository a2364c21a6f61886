#pragma once

// The payments report (custom report 1): its sections with the payments under
// them in roubles, the central bank's dollar rate of the payment day and
// dollars; the footer adds up the payments that fall in a section.

#include "uCustReport.h"

namespace qrt::client {

class TCust_DDD : public TCustReport {
    Q_OBJECT

public:
    TCust_DDD();

    QAction* aOpenOper = nullptr;

protected:
    void updateActions() override;
};

// Opens the window for the report, named after it; the data are read by
// "Перечитать". Any error closes it silently.
void ShowCust_DDD(int reportId);

} // namespace qrt::client
