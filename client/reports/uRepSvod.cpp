/*
 * Builds a year grid of one name column, twelve monthly totals, a monthly average and a yearly
 * total, and fills it from a data set that takes a business and a year. The constructor sets the
 * grid up under the same key the destructor saves its layout to, and Reload hands openRows a
 * callback that sets the parameters.
 */
#include "uRepSvod.h"

#include "DataGrid.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"

namespace qrt::client {

namespace {

QList<GridColumn> svodColumns()
{
    const QString format = QStringLiteral("### ### ##0.00");
    QList<GridColumn> cols{ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 120)};
    // The field name carries the month number, so m = 3 reads M3_TOTAL. With Name in column 0,
    // month m lands in column m, which is why monthOfColumn can return its column unchanged.
    for (int m = 1; m <= 12; ++m)
        cols << ListColumn(QStringLiteral("M%1_TOTAL").arg(m), ReportMonthName(m), 93, format);
    cols << ListColumn(QStringLiteral("AVG_TOTAL"), QStringLiteral("Среднее за месяц"), 93, format)
         << ListColumn(QStringLiteral("Y_TOTAL"), QStringLiteral("Итого за год"), 93, format);
    return cols;
}

} // namespace

TRepSvod::TRepSvod()
    : TRepYearWindow(
        QStringLiteral("TRepSvod"), QStringLiteral("Сравнение ежемесячных результатов"), QStringLiteral("dsRepSvod"))
{
    setObjectName(QStringLiteral("RepSvod"));
    setupGrid(svodColumns(), regKey());
}

TRepSvod::~TRepSvod()
{
    SaveGridEhLayout(DBGridEh1, regKey());
}

void TRepSvod::Reload()
{
    setWindowTitle(QStringLiteral("Сравнение ежемесячных результатов"));
    openRows([this](const QVariant& bsn) {
        cdsRep.setParam(u"@Id_business", bsn);
        cdsRep.setParam(u"@Year", selectedYear());
        cdsRep.setParam(u"@ID", QVariant());
    });
}

void ShowRepSvod()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TRepSvod>(0, p);
}

} // namespace qrt::client
