#include "Reports.h"

#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uAccCard.h"
#include "uAccCard_Adv.h"
#include "uAccCard_Adv_v2.h"
#include "uAccCard_v2.h"
#include "uBalance.h"
#include "uBalance_v2.h"

#include <QHash>

#include <functional>

namespace qrt::client {

namespace {

using Opener = std::function<void(const TParamBlnc&)>;

const QHash<QString, Opener>& openers()
{
    static const QHash<QString, Opener> map{{QStringLiteral("ShowAccCard_v2"), &ShowAccCard_v2},
        {QStringLiteral("ShowAccCard"), &ShowAccCard}, {QStringLiteral("ShowAccCard_Adv"), &ShowAccCard_Adv},
        {QStringLiteral("ShowAccCard_Adv_v2"), &ShowAccCard_Adv_v2},
        {QStringLiteral("ShowBalance_v2"), &ShowBalance_v2}, {QStringLiteral("ShowBalance"), &ShowBalance}};
    return map;
}

// Reports whose windows come later, with the names the user knows them by.
const QHash<QString, QString>& laterReports()
{
    static const QHash<QString, QString> map{{QStringLiteral("ShowBalanceBsn"), QStringLiteral("Баланс")},
        {QStringLiteral("ShowMovWH"), QStringLiteral("Движение товаров/услуг")},
        {QStringLiteral("ShowMovWH_Adv"), QStringLiteral("Движение товаров и сырья по складу")}};
    return map;
}

[[noreturn]] void notYet(const QString& caption)
{
    throw UserError(
        QStringLiteral("Отчет \"") + caption + QStringLiteral("\" пока недоступен в этой версии программы"));
}

void openFresh(const Opener& open)
{
    TParamBlnc p;
    InitParamBlnc(p);
    open(p);
}

} // namespace

void ShowReportByName(const QString& report, const TParamBlnc& filter, int /*mode*/)
{
    if (const auto it = openers().constFind(report); it != openers().constEnd()) {
        (*it)(filter);
        return;
    }
    if (const auto it = laterReports().constFind(report); it != laterReports().constEnd())
        notYet(*it);
    throw UserError(QStringLiteral("Неизвестный отчет: ") + report);
}

void SetupReports(WindowCatalogue& catalogue)
{
    catalogue.services.showReport = &ShowReportByName;
    catalogue.services.showMovWH
        = [](const TParamBlnc& filter, int mode) { ShowReportByName(QStringLiteral("ShowMovWH"), filter, mode); };
    catalogue.addOpener(QStringLiteral("aA2"), [] { openFresh(&ShowAccCard_v2); });
    catalogue.addOpener(QStringLiteral("aShowBalance_V2"), [] { openFresh(&ShowBalance_v2); });
    catalogue.addOpener(QStringLiteral("aShowAccCard_adv_v2"), [] { openFresh(&ShowAccCard_Adv_v2); });
}

} // namespace qrt::client
