/*
 * Hands a report request to the handler registered in the window catalogue, or throws a UserError
 * while none is registered.
 */
#include "ReportLink.h"

#include "ActionGuard.h"
#include "WindowCatalogue.h"

namespace qrt::client {

void ShowBalanceReport(const QString& report, const TParamBlnc& filter, int mode)
{
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Отчеты пока не подключены к программе"));
    Catalogue().services.showReport(report, filter, mode);
}

} // namespace qrt::client
