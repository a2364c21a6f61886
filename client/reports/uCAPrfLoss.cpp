/*
 * Shows profit and loss by counterparty as a tree of groups, with drill-downs into the settlements
 * and the detail report. The period, the dataset and the tree come from the base class
 * TPrfLossReport; this class supplies the field names, the bands and columns, the user parameter
 * and the row actions. Whether a row has an id_ContrAgent drives its colour, its image and both
 * drill-downs.
 */
#include "uCAPrfLoss.h"

#include "ActionGuard.h"
#include "QrtValue.h"
#include "SharedHelpers.h"
#include "WindowCatalogue.h"
#include "uCAPrfLoss_Det.h"
#include "uDM.h"

#include <QAction>
#include <QDateEdit>
#include <QMenu>

namespace qrt::client {

TCAPrfLoss::TCAPrfLoss()
    : TPrfLossReport(QStringLiteral("TCAPrfLoss"), QStringLiteral("Результат по контрагентам"),
        QStringLiteral("dsCAPrfLoss"),
        {QStringLiteral("ID"), QStringLiteral("id_CAGroup"), QString(), QStringLiteral("id_ContrAgent"),
            QStringLiteral("id_CAGroup")},
        QStringLiteral("CAPrfLoss"))
{
    aBalance = new QAction(QStringLiteral("Взаиморасчеты"), this);
    aBalance->setObjectName(QStringLiteral("aBalance"));
    // Placed just before aDetail, which must therefore already be in the popup menu.
    dxDBTreeList1->popupMenu()->insertAction(aDetail, aBalance);
    connect(aBalance, &QAction::triggered, this, [this] { ActionGuard::run([this] { showSettlements(); }); });
    // Three kinds of row are told apart: the top level is turquoise, a lower row without a
    // counterparty is a group and grey, and a counterparty keeps the default background.
    dxDBTreeList1->rowColour = [](const RecordRef& r, bool top) {
        if (top)
            return QColor(0, 215, 215);
        return isNullish(r.value(u"id_ContrAgent")) ? QColor(228, 226, 224) : QColor();
    };
    // Follows the same three cases as the colour: -1 for the top level, 3 for a nested group, 1
    // for a counterparty.
    dxDBTreeList1->rowImage = [](const RecordRef& r, bool top) {
        if (top)
            return -1;
        return isNullish(r.value(u"id_ContrAgent")) ? 3 : 1;
    };
    // Called from this constructor because treeBands and treeColumns belong to this class, and a
    // base constructor cannot reach overrides of a derived one.
    buildColumns();
}

// The position in this list is the band number used in treeColumns, so inserting or moving a band
// means renumbering the columns there.
QList<TreeBand> TCAPrfLoss::treeBands() const
{
    return {{QString()}, {QStringLiteral("Товары")}, {QStringLiteral("Финансы")}, {QStringLiteral("Взаимозачеты")},
        {QStringLiteral("Курсовые разницы")}};
}

// The number after the title is the band index: CurProff with 4 stands under "Курсовые разницы",
// WareProff with 1 under "Товары". The profit and loss titles repeat in several bands, so only the
// band tells such columns apart. A false after the index hides the column, as with the ids,
// InvSumm and RealWareProff.
QList<DataTreeColumn> TCAPrfLoss::treeColumns() const
{
    const QString f = QStringLiteral("0.00");
    const QString proff = QStringLiteral("Прибыль");
    const QString loss = QStringLiteral("Затрата");
    return {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
        {QStringLiteral("Rent"), QStringLiteral("Рентаб (%)"), 0, true, f},
        {QStringLiteral("id_ContrAgent"), QStringLiteral("id_ContrAgent"), 0, false},
        {QStringLiteral("id_CAGroup"), QStringLiteral("id_CAGroup"), 0, false},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, false},
        {QStringLiteral("InvSumm"), QStringLiteral("Себест."), 0, false, f},
        {QStringLiteral("RealWareProff"), proff, 0, false, f},
        {QStringLiteral("TotalS"), QStringLiteral("Оборот"), 1, true, f},
        {QStringLiteral("WareProff"), proff, 1, true, f}, {QStringLiteral("WareLoss"), loss, 1, true, f},
        {QStringLiteral("FinProff"), proff, 2, true, f}, {QStringLiteral("FinLoss"), loss, 2, true, f},
        {QStringLiteral("OffProff"), proff, 3, true, f}, {QStringLiteral("OffLoss"), loss, 3, true, f},
        {QStringLiteral("CurProff"), proff, 4, true, f}, {QStringLiteral("CurLoss"), loss, 4, true, f}};
}

void TCAPrfLoss::setOwnParams()
{
    // Without a data module an empty user id is sent.
    cdsData.setParamIfExists(u"@id_User", TDM::instance() ? QVariant(TDM::instance()->userId()) : QVariant());
}

void TCAPrfLoss::updateRowActions()
{
    // Both drill-downs need a counterparty, so they are greyed out on group rows.
    const bool ca = !isNullish(dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent")));
    aBalance->setEnabled(ca);
    aDetail->setEnabled(ca);
}

void TCAPrfLoss::showSettlements()
{
    const QVariant ca = dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent"));
    // Does nothing on a group row or when no showReport hook has been set.
    if (isNullish(ca) || !Catalogue().services.showReport)
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = ca;
    p.DateFrom = dtFrom->date().startOfDay();
    p.DateTo = dtFrom->date().addDays(1).startOfDay();
    Catalogue().services.showReport(QStringLiteral("ShowBalance"), p, 0);
}

void TCAPrfLoss::showDetail()
{
    const QVariant ca = dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent"));
    // Guards the call itself, so it holds even when the detail is asked for by some way other than
    // the disabled menu item.
    if (isNullish(ca))
        return;
    TPL_DetailData d = detailData();
    // The base class fills the common part of the record and the counterparty narrows it to the
    // current row.
    d.id_ContrAgent = ca;
    // The title joins the report's own title and the row's name, as in "Результат по контрагентам
    // - " followed by the counterparty.
    ShowCAPrfLoss_Det(
        windowTitle() + QStringLiteral(" - ") + dxDBTreeList1->currentValue(QStringLiteral("Name")).toString(), d,
        false);
}

// Only the business is set on top of the initialised record; it reaches the window through the
// filter.
void ShowCAPrfLoss(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    TReportWindow::Open<TCAPrfLoss>(0, p);
}

} // namespace qrt::client
