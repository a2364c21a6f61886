/*
 * Lists shipments by counterparty in a tree with group rows, narrowed by a list of chosen
 * counterparties and groups, and opens the settlements of the current one. The constructor adds
 * these controls to the base report, restores two ticks from the registry and applies the
 * grouping; the destructor stores the ticks again. bindOwnLists fills the object list for a
 * business, and setOwnParams passes its ids to the query. The cbGrp tick governs both the row
 * filter and the row colours.
 */
#include "uCA_W.h"

#include "ActionGuard.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "SharedHelpers.h"
#include "WindowCatalogue.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>

namespace qrt::client {

namespace {

constexpr int cawMaxObjects = 40;

QString cawStateKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("CA_W");
}

} // namespace

TCA_W::TCA_W()
    : TShipmentsReport(QStringLiteral("TCA_W"), QStringLiteral("Отгрузки по контрагентам"), QStringLiteral("dsCA_W"),
        {QStringLiteral("ID"), QStringLiteral("id_CAGroup"), QStringLiteral("id_ContrAgent"),
            QStringLiteral("id_CAGroup")})
{
    fObjListCA = MakeObjList(listsHost());
    fObjListCA->frame()->setObjectName(QStringLiteral("fObjListCA"));
    // Index 0 puts the list ahead of the others; the cast relies on the base class giving a
    // QSplitter as the host.
    static_cast<QSplitter*>(listsHost())->insertWidget(0, fObjListCA->frame());
    cbGrp = new QCheckBox(QStringLiteral("Группировать"), this);
    cbGrp->setObjectName(QStringLiteral("cbGrp"));
    cbGrp->setChecked(true);
    optionsRow()->addWidget(cbGrp);
    const QVariant grp = LoadRegValue(cawStateKey(), QStringLiteral("cbGrp"));
    // With nothing stored yet, the box keeps the tick it was given above.
    if (!isNullish(grp))
        cbGrp->setChecked(valueAsInteger(grp) != 0);
    const QVariant notZero = LoadRegValue(cawStateKey(), QStringLiteral("OnlyNotZerro"));
    if (!isNullish(notZero))
        cbOnlyNotZerro->setChecked(valueAsInteger(notZero) != 0);

    aBalance = new QAction(QStringLiteral("Взаиморасчеты"), this);
    aBalance->setObjectName(QStringLiteral("aBalance"));
    dxDBTreeList1->addMenuActions({aBalance}, true);
    // The action's state is worked out each time the menu opens, from the row current at that
    // moment; a row without a counterparty leaves it disabled.
    connect(dxDBTreeList1->popupMenu(), &QMenu::aboutToShow, this,
        [this] { aBalance->setEnabled(!isNullish(dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent")))); });
    connect(aBalance, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            const QVariant ca = dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent"));
            if (isNullish(ca) || !Catalogue().services.showReport)
                return;
            TParamBlnc p;
            InitParamBlnc(p);
            p.id_ContrAgent = ca;
            p.DateFrom = dtFrom->date().startOfDay();
            p.DateTo = DayBound(dtTo->date().startOfDay(), true);
            Catalogue().services.showReport(QStringLiteral("ShowBalance"), p, 0);
        });
    });
    // An invalid QColor means no colour of its own. With grouping on, top rows are tinted first,
    // then rows without a counterparty; counterparty rows stay plain.
    dxDBTreeList1->rowColour = [this](const RecordRef& r, bool top) {
        if (!cbGrp->isChecked())
            return QColor();
        if (top)
            return QColor(0, 215, 215);
        return isNullish(r.value(u"id_ContrAgent")) ? QColor(228, 226, 224) : QColor();
    };
    dxDBTreeList1->rowImage = [](const RecordRef& r, bool top) {
        if (top)
            return -1;
        return isNullish(r.value(u"id_ContrAgent")) ? 3 : 1;
    };
    dxDBTreeList1->setSortField(QStringLiteral("Name"), Qt::DescendingOrder);
    connect(cbGrp, &QCheckBox::toggled, this, [this] { ActionGuard::run([this] { applyGrouping(); }); });
    // The tick was restored before the signal was connected, so the filter has to be applied once
    // by hand.
    applyGrouping();
}

TCA_W::~TCA_W()
{
    SaveMenuChecks(pmSett, regKey(QStringLiteral("pmSett")));
    SaveRegValue(qint64(cbOnlyNotZerro->isChecked() ? 1 : 0), cawStateKey(), QStringLiteral("OnlyNotZerro"));
    SaveRegValue(qint64(cbGrp->isChecked() ? 1 : 0), cawStateKey(), QStringLiteral("cbGrp"));
}

QList<DataTreeColumn> TCA_W::fixedColumns() const
{
    const QString f = QStringLiteral("0.00");
    return {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
        {QStringLiteral("DateFirstOper"), QStringLiteral("Начало работы"), 0, true, QStringLiteral("dd-mm-yyyy")},
        {QStringLiteral("S_ByPeriod"), QStringLiteral("Кол-во за период"), 0, true, f},
        {QStringLiteral("AvgTotal"), QStringLiteral("Ср. кол-во за месяц"), 0, true, f},
        {QStringLiteral("AvgYear"), QStringLiteral("Ср. кол-во с начала работы"), 0, true, f},
        {QStringLiteral("SSS"), QStringLiteral("Сумма за период"), 0, true, f},
        {QStringLiteral("id_ContrAgent"), QStringLiteral("id_ContrAgent"), 0, false},
        {QStringLiteral("id_CAGroup"), QStringLiteral("id_CAGroup"), 0, false},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, false}};
}

void TCA_W::setOwnParams()
{
    // Counterparties and groups share one list on screen but travel to the query as two separate
    // id lists.
    cdsData.setParam(u"@IDCAList", fObjListCA->GetObjIDList(int(ObjKind::ContrAgent)));
    cdsData.setParam(u"@IDCAGroupList", fObjListCA->GetObjIDList(int(ObjKind::ContrAgentGroup)));
}

void TCA_W::bindOwnLists(const QVariant& business)
{
    // The list is told its kinds, business and limit before it loads its objects.
    fObjListCA->InitObjList({ObjKind::ContrAgent, ObjKind::ContrAgentGroup}, business, cawMaxObjects, true);
    fObjListCA->LoadObjList();
}

void TCA_W::applyGrouping()
{
    // Without a filter function no row is held back. With grouping off only rows with a positive
    // id_ContrAgent pass, so group rows disappear, and the rebuild makes the tree use the new
    // choice.
    if (cbGrp->isChecked())
        dxDBTreeList1->rowShown = nullptr;
    else
        dxDBTreeList1->rowShown = [](const RecordRef& r) { return r.asInteger(u"id_ContrAgent") > 0; };
    dxDBTreeList1->rebuild();
}

void ShowCA_W(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    TReportWindow::Open<TCA_W>(0, p);
}

} // namespace qrt::client
