/*
 * Connects report names and menu items to the functions that open the report windows. SetupReports
 * fills the catalogue: the service hooks let other windows ask for a report by name with a filter
 * they have prepared, while the menu openers start without one. A request by name passes through
 * ShowReportByName, which looks the name up in a table and calls the function found there. Menu
 * openers call the same functions directly, either with a freshly initialised filter through
 * openFresh or with fixed arguments. An unknown name ends in a UserError.
 */
#include "Reports.h"

#include "JournalRpt.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frCRepTree.h"
#include "uAccCard.h"
#include "uAccCard_Adv.h"
#include "uAccCard_Adv_v2.h"
#include "uAccCard_v2.h"
#include "uBalance.h"
#include "uBalanceBsn.h"
#include "uBalance_v2.h"
#include "uBlnDetail.h"
#include "uCAByDateLastBay.h"
#include "uCAPrfLoss.h"
#include "uCA_W.h"
#include "uCRepCat_v2.h"
#include "uCust_DDD.h"
#include "uCust_V2.h"
#include "uMovCA.h"
#include "uMovCA_Adv.h"
#include "uMovWH.h"
#include "uMovWH_Adv.h"
#include "uPL_RR.h"
#include "uPL_VSP.h"
#include "uPL_W.h"
#include "uRepLoss.h"
#include "uRepObr.h"
#include "uRepOld.h"
#include "uRepSvod.h"
#include "uRepPrevF.h"
#include "uWHAvg.h"
#include "uWarePrfLoss.h"

#include <QHash>

#include <functional>

namespace qrt::client {

namespace {

using Opener = std::function<void(const TParamBlnc&)>;

// Built on the first call and shared afterwards. The keys are the exact, case-sensitive names that
// callers pass to ShowReportByName. Functions with further parameters are wrapped in lambdas that
// fix those values, because an Opener takes just the filter.
const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> map{{QStringLiteral("ShowAccCard_v2"), &ShowAccCard_v2},
        {QStringLiteral("ShowAccCard"), &ShowAccCard}, {QStringLiteral("ShowAccCard_Adv"), &ShowAccCard_Adv},
        {QStringLiteral("ShowAccCard_Adv_v2"), &ShowAccCard_Adv_v2},
        {QStringLiteral("ShowBalance_v2"), &ShowBalance_v2}, {QStringLiteral("ShowBalance"), &ShowBalance},
        {QStringLiteral("ShowMovWH"), [](const TParamBlnc& f) { ShowMovWH(f, true); }},
        {QStringLiteral("ShowMovWH_Adv"), &ShowMovWH_Adv},
        {QStringLiteral("ShowMovCA"), [](const TParamBlnc& f) { ShowMovCA(0, f); }},
        {QStringLiteral("ShowMovCA_Adv"), [](const TParamBlnc& f) { ShowMovCA_Adv(0, f); }},
        {QStringLiteral("ShowWHAvg"), [](const TParamBlnc& f) { ShowWHAvg(f, true); }}};
    return map;
}

// Reports whose windows come later, with the names the user knows them by.
const QHash<QString, QString>& laterReports()
{
    static const QHash<QString, QString> map;
    return map;
}

[[noreturn]] void notYet(const QString& caption)
{
    throw UserError(
        QStringLiteral("Отчет \"") + caption + QStringLiteral("\" пока недоступен в этой версии программы"));
}

// The filter is a local that ends with this call, so an opener whose window needs it later has to
// keep a copy.
void openFresh(const Opener& open)
{
    TParamBlnc p;
    InitParamBlnc(p);
    open(p);
}

} // namespace

// The business balance is handled ahead of the table because it takes two filter fields and the
// mode instead of the whole filter. For the reports in the table the mode is not passed on. The
// names are compared as given, so a misspelt one reaches the last throw, whose message quotes it.
void ShowReportByName(const QString& report, const TParamBlnc& filter, int mode)
{
    if (report == u"ShowBalanceBsn") {
        ShowBalanceBsn(filter.id_business, filter.DateTo, mode);
        return;
    }
    if (const auto it = openers().constFind(report); it != openers().constEnd()) {
        (*it)(filter);
        return;
    }
    if (const auto it = laterReports().constFind(report); it != laterReports().constEnd())
        notYet(*it);
    throw UserError(QStringLiteral("Неизвестный отчет: ") + report);
}

// Has to run before the menu items and report services are used, since the catalogue gets its
// report functions here. The opener keys must match the action names the catalogue is asked for.
void SetupReports(WindowCatalogue& catalogue)
{
    catalogue.services.showReport = &ShowReportByName;
    // Goes through the name table, so this service and a request by name open the report with the
    // same fixed second argument.
    catalogue.services.showMovWH
        = [](const TParamBlnc& filter, int mode) { ShowReportByName(QStringLiteral("ShowMovWH"), filter, mode); };
    // This item and the next pass no business and no date and differ in the mode alone, 0 here and
    // -1 there.
    catalogue.addOpener(QStringLiteral("aShowBlnBsn"), [] { ShowBalanceBsn(QVariant(), QVariant(), 0); });
    catalogue.addOpener(QStringLiteral("aShowBlnBsn_EX"), [] { ShowBalanceBsn(QVariant(), QVariant(), -1); });
    // Registers the detail window as a function pointer, so the code that calls it needs no direct
    // dependency on that window.
    SetBlnDetailWindow(&ShowBlnDetail);
    catalogue.addOpener(QStringLiteral("aA2"), [] { openFresh(&ShowAccCard_v2); });
    catalogue.addOpener(QStringLiteral("aShowBalance_V2"), [] { openFresh(&ShowBalance_v2); });
    catalogue.addOpener(QStringLiteral("aShowAccCard_adv_v2"), [] { openFresh(&ShowAccCard_Adv_v2); });
    // A lambda is needed because ShowMovWH takes a second argument, and a default value would not
    // apply when calling through a function pointer.
    catalogue.addOpener(
        QStringLiteral("aShowMovWH"), [] { openFresh([](const TParamBlnc& f) { ShowMovWH(f, true); }); });
    catalogue.addOpener(QStringLiteral("aShowMovGoodsWH_Adv"), [] { openFresh(&ShowMovWH_Adv); });
    catalogue.addOpener(QStringLiteral("aShowMovCA"), [] { openFresh([](const TParamBlnc& f) { ShowMovCA(0, f); }); });
    catalogue.addOpener(
        QStringLiteral("aShowMovCA_Adv"), [] { openFresh([](const TParamBlnc& f) { ShowMovCA_Adv(0, f); }); });
    catalogue.addOpener(
        QStringLiteral("aShowWHAvg"), [] { openFresh([](const TParamBlnc& f) { ShowWHAvg(f, true); }); });
    catalogue.addOpener(QStringLiteral("aShowCA_W"), [] { ShowCA_W(-1); });
    catalogue.addOpener(QStringLiteral("aShowPL_W"), [] { ShowPL_W(-1); });
    catalogue.addOpener(QStringLiteral("aShowPL_VSP"), [] { ShowPL_VSP(); });
    catalogue.addOpener(QStringLiteral("aShowPL_RR"), [] { ShowPL_RR(); });
    catalogue.addOpener(QStringLiteral("aShowCAByDateLastBay"), [] { ShowCAByDateLastBay(QVariant()); });
    catalogue.addOpener(QStringLiteral("aShowCAPrfLoss"), [] { ShowCAPrfLoss(QVariant()); });
    catalogue.addOpener(QStringLiteral("aShowWarePrfLoss"), [] { ShowWarePrfLoss(QVariant()); });
    // Custom cost reports: 1 payments, 3 monthly non-raw costs (reports 2 and 4 have no menu item).
    TfCRepTree::SectionEditor = &EditCustRepCat_v2;
    catalogue.addOpener(QStringLiteral("aShowCust_DDD"), [] { ShowCust_DDD(1); });
    catalogue.addOpener(QStringLiteral("aShowCust_v23"), [] { ShowCust_V2(3); });
    // One function serves these four items, and the number passed is what tells the reports apart;
    // the two ShowRepOld items below work the same way.
    catalogue.addOpener(QStringLiteral("aShow_LossTax"), [] { ShowRepLoss(100); });
    catalogue.addOpener(QStringLiteral("aShow_LossByOffice"), [] { ShowRepLoss(200); });
    catalogue.addOpener(QStringLiteral("aShow_LossAll"), [] { ShowRepLoss(300); });
    catalogue.addOpener(QStringLiteral("aShow_LossMn"), [] { ShowRepLoss(400); });
    catalogue.addOpener(QStringLiteral("aShow_Stat"), [] { ShowRepSvod(); });
    catalogue.addOpener(QStringLiteral("aShowOldCA"), [] { ShowRepOld(100); });
    catalogue.addOpener(QStringLiteral("aShowOldWare"), [] { ShowRepOld(200); });
    catalogue.addOpener(QStringLiteral("aShowRepObr"), [] { ShowRepObr(); });
    catalogue.addOpener(QStringLiteral("aShowRepPrevF"), [] { ShowRepPrevF(); });
}

} // namespace qrt::client
