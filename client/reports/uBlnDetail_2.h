#pragma once

// "Детализация баланса" at a moment: the operations behind one row of the
// balance's production form ("dsBlnDet2"), from the balance's "Детализация".
// In the custom-report mode: the operations of one section of a custom cost
// report ("dsCRep"), costs and compensations summed in the footer.

#include "BlnDetailWindow.h"
#include "ClientDataSet.h"

namespace qrt::client {

class TMomentPickers;

class TBlnDetail_2 : public TBlnDetailWindow {
    Q_OBJECT

public:
    TBlnDetail_2();

    void Load(const TBlnDetailData& data) override;
    void Reread() override;

    // Switches to the custom-report mode: the grid shows "Затраты" and
    // "Компенсации" with their sums, the total, business and moment hidden.
    void SetCustomMode();
    bool customMode() const { return m_custom; }
    // Reads the operations of the record's report and section (id_X).
    void LoadCustomDetail(const TBlnDetailData& data);

    TMomentPickers* pickTo = nullptr;
    ClientDataSet cdsDet;
    ClientDataSet cdsCRep;

private:
    bool m_custom = false;
};

void ShowBlnDetail_2(const TBlnDetailData& data);
// The operations of a custom report's section in a window titled so.
void ShowBlnDetail_2Cust(const QString& title, const TBlnDetailData& data);

} // namespace qrt::client
