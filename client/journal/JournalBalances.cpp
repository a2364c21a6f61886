/*
 * Registers the two balance windows' openers and gives detail parameters their starting state.
 */
#include "JournalBalances.h"

#include "Clock.h"
#include "QrtValue.h"
#include "WindowCatalogue.h"
#include "frBalanceArc.h"
#include "uRateHist.h"

namespace qrt::client {

void SetupJournalBalances(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowRateHist"), [] { ShowRateHist(); });
    catalogue.addOpener(QStringLiteral("aShowBalanceArc"), [] { ShowBalanceArc(); });
}

void InitBlnDetailData(TBlnDetailData& p)
{
    p = TBlnDetailData{};
    // A default QVariant is invalid, so the ids are set to Null explicitly.
    p.id_business = p.id_Rep = p.id_X = p.id_Acc = p.id_Manufact = p.id_CA = nullValue();
    const QDate today = Clock::today();
    // On 17 March the period is 1 to 17 March.
    p.DateFrom = QDate(today.year(), today.month(), 1);
    p.DateTo = today;
}

} // namespace qrt::client
