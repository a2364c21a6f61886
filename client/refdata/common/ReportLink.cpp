#include "ReportLink.h"

#include "ActionGuard.h"
#include "ClientRegistry.h"

namespace qrt::client {

void ShowBalanceReport(const QString& report, const TParamBlnc& filter, int mode)
{
    if (!Hooks().showReport)
        throw UserError(QStringLiteral("Отчеты пока не подключены к программе"));
    Hooks().showReport(report, filter, mode);
}

} // namespace qrt::client
