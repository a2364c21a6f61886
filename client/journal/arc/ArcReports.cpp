/*
 * Turns a journal row into a balance filter and passes it to the catalogue's report service.
 * Opening tests the service again and throws a user error when it is unset.
 */
#include "ArcReports.h"

#include "QrtValue.h"
#include "UserError.h"
#include "WindowCatalogue.h"

namespace qrt::client {

bool ArcReportReady(const ArcReportAction& action, const ArcRowValue& row)
{
    return bool(Catalogue().services.showReport) && !isNullish(row(QString::fromLatin1(action.object)));
}

TParamBlnc ArcReportFilter(const ArcReportAction& action, const ArcRowValue& row)
{
    TParamBlnc p;
    InitParamBlnc(p);
    // The member pointer from the table picks the filter field, so another report needs a table
    // row and no branch here.
    p.*action.target = row(QString::fromLatin1(action.object));
    if (action.warehouseMovement) {
        p.id_business = row(u"id_business");
        p.id_Goods = row(u"id_Goods");
    }
    p.DateFrom = p.DateTo = row(u"DateCreate");
    return p;
}

void OpenArcReport(const ArcReportAction& action, const ArcRowValue& row)
{
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Отчеты пока не подключены к программе"));
    Catalogue().services.showReport(QString::fromLatin1(action.report), ArcReportFilter(action, row), action.mode);
}

} // namespace qrt::client
