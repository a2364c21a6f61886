/*
 * Sets up the shared shipments report for goods categories: it names the provider and the key
 * fields, supplies the fixed columns, colours the top rows and stores the user's settings when the
 * window is destroyed.
 */
#include "uPL_W.h"

#include "RegistrySettings.h"

#include <QCheckBox>

namespace qrt::client {

TPL_W::TPL_W()
    : TShipmentsReport(QStringLiteral("TPL_W"), QStringLiteral("Отгрузки по товарам"), QStringLiteral("dsPL_W"),
        {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Ctg_Goods"),
            QStringLiteral("id_BaseCtg_Goods")})
{
    // The base constructor has to run first, since the tree these callbacks are set on belongs to
    // it.
    dxDBTreeList1->rowColour = [](const RecordRef&, bool top) { return top ? QColor(0, 215, 215) : QColor(); };
    dxDBTreeList1->rowImage = [](const RecordRef&, bool) { return 2; };
}

TPL_W::~TPL_W()
{
    // The menu and the check box still exist in this destructor body; the base destructors that
    // run after it take the window's child widgets away.
    SaveMenuChecks(pmSett, regKey(QStringLiteral("pmSett")));
    SaveRegValue(qint64(cbOnlyNotZerro->isChecked() ? 1 : 0), QString::fromLatin1(kRegRoot) + QStringLiteral("PL_W"),
        QStringLiteral("OnlyNotZerro"));
}

QList<DataTreeColumn> TPL_W::fixedColumns() const
{
    const QString f = QStringLiteral("0.00");
    return {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
        {QStringLiteral("DateFirstOper"), QStringLiteral("Начало работы"), 0, true, QStringLiteral("dd-mm-yyyy")},
        {QStringLiteral("S_Total"), QStringLiteral("Кол-во за все время"), 0, true, f},
        {QStringLiteral("AvgTotal"), QStringLiteral("Ср. кол-во за месяц"), 0, true, f},
        {QStringLiteral("AvgYear"), QStringLiteral("Ср. кол-во с начала работы"), 0, true, f},
        {QStringLiteral("SSS"), QStringLiteral("Сумма за период"), 0, true, f},
        {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg_Goods"), 0, false},
        {QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg_Goods"), 0, false},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, false}};
}

void ShowPL_W(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    // Assigned after InitParamBlnc, so that the initialisation cannot overwrite the caller's
    // business.
    p.id_business = business;
    TReportWindow::Open<TPL_W>(0, p);
}

} // namespace qrt::client
