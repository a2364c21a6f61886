/*
 * Shows a tree of categories and goods over one client data set, with month columns that depend on
 * the chosen period. Opening only lays out the columns; "Перечитать" lays them out again, then
 * passes the three dates to the data set and opens it. A derived window hands its own class name,
 * caption and provider to the protected constructor and overrides the leading bands and columns,
 * while the month columns and the reading stay here.
 */
#include "uPL_VSP.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "MonthBands.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "SharedRecords.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TPL_VSP::TPL_VSP()
    : TPL_VSP(
        QStringLiteral("TPL_VSP"), QStringLiteral("Расход вспомогательных материалов"), QStringLiteral("dsRPT_VSP"))
{
}

TPL_VSP::TPL_VSP(const QString& className, const QString& caption, const QString& provider)
    : TReportWindow(className, caption)
{
    // The object name is the class name without its first letter, so TPL_VSP gives PL_VSP.
    setObjectName(className.mid(1));
    cdsPL_w.setSource(ServerProviders());
    cdsPL_w.setProviderName(provider);
    const QDate today = Clock::today();
    dtFrom->setDate(today.addDays(-30));
    dtWH = new QDateEdit(today, this);
    dtWH->setObjectName(QStringLiteral("dtWH"));
    dtWH->setCalendarPopup(true);
    dtWH->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("Дата c"), QStringLiteral("по")));
    top->addWidget(new QLabel(QStringLiteral("Остаток на"), this));
    top->addWidget(dtWH);
    top->addWidget(Button1);
    top->addStretch();
    mainLayout()->addLayout(top);

    dxDBTreeList1 = new TDataTree(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->bind(
        &cdsPL_w, QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_Goods"));
    dxDBTreeList1->rowColour = [](const RecordRef&, bool top) { return top ? QColor(0, 215, 215) : QColor(); };
    dxDBTreeList1->rowImage = [](const RecordRef&, bool) { return 2; };
    mainLayout()->addWidget(dxDBTreeList1, 1);

    auto* bottom = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnExcel);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    connect(
        btnExcel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { dxDBTreeList1->exportAll({}); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            // The heading carries the end date of the period at its start of day, not the moment
            // of printing.
            dxDBTreeList1->preview(windowTitle() + QStringLiteral(" (")
                    + formatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), dtTo->date().startOfDay()) + u')',
                false);
        });
    });
}

QList<TreeBand> TPL_VSP::leadingBands() const
{
    return {{QString()}};
}

QList<DataTreeColumn> TPL_VSP::leadingColumns() const
{
    const QString f = QStringLiteral("0.00");
    // TPL_RR changes the caption of the second entry by its index, so AvgTotal has to stay in that
    // place.
    return {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
        {QStringLiteral("AvgTotal"), QStringLiteral("Ср. на тонну гот. продукции"), 0, true, f},
        {QStringLiteral("S_ByPeriod"), QStringLiteral("За указанный период"), 0, true, f},
        {QStringLiteral("MSName"), QStringLiteral("Ед. изм"), 0},
        {QStringLiteral("Avg_Amount"), QStringLiteral("Остаток на складах"), 0, true, f},
        {QStringLiteral("Avg_Price"), QStringLiteral("Ср. цена"), 0, true, f},
        {QStringLiteral("ID"), QStringLiteral("ID"), 0, false},
        {QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_Ctg_Goods"), 0, false},
        {QStringLiteral("id_BaseCtg_Goods"), QStringLiteral("id_BaseCtg_Goods"), 0, false},
        {QStringLiteral("id_Goods"), QStringLiteral("id_Goods"), 0, false}};
}

// Called from LoadData and Button1Click and not from the constructor, where the virtual calls
// would reach only this class's bands and columns and miss those of a derived window.
void TPL_VSP::buildMonthColumns()
{
    LockRedraw(dxDBTreeList1);
    // The destructor turns redrawing on again even when a step below throws; otherwise the tree
    // would stay frozen.
    struct Unlock {
        QWidget* w;
        ~Unlock() { UnlockRedraw(w); }
    } unlock{dxDBTreeList1};
    QList<TreeBand> bands = leadingBands();
    QList<DataTreeColumn> columns = leadingColumns();
    bands.append({QStringLiteral("Расход")});
    // Columns refer to bands by position, so "Расход" takes the last index: 1 behind the single
    // leading band of this class, 2 when a derived window supplies two.
    const int band = int(bands.size() - 1);
    const QList<MonthBand> months = MonthBands(dtFrom->date(), dtTo->date());
    for (int n = 1; n <= months.size(); ++n) {
        const QString field = QStringLiteral("M%1_Amount").arg(n);
        // A closed set has no fields to compare with, so then the whole period gets its columns;
        // with an open set a month without a matching field is left out. The number follows the
        // place in the period: the third month reads M3_Amount even if the second was skipped.
        if (cdsPL_w.isActive() && !cdsPL_w.hasField(field))
            continue;
        columns.append({field, formatDateTime(QStringLiteral("mm.yyyy"), months[n - 1].month.startOfDay()), band,
            months[n - 1].visible, QStringLiteral("0.00")});
    }
    dxDBTreeList1->setDataColumns(bands, columns);
    dxDBTreeList1->rebuild();
}

void TPL_VSP::readData()
{
    WaitCursor wait;
    try {
        // Closing comes before the new parameters, so a failed read leaves no rows of the former
        // period under the new dates.
        cdsPL_w.close();
        cdsPL_w.setParam(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
        cdsPL_w.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
        cdsPL_w.setParam(u"@DateWH", DayBound(dtWH->date().startOfDay(), true));
        cdsPL_w.open();
    } catch (...) {
        // The rows are already closed here, so the tree is rebuilt to drop their nodes before the
        // error goes on to the caller.
        dxDBTreeList1->rebuild();
        throw;
    }
    dxDBTreeList1->rebuild();
    // An empty result has no first node to stand on.
    if (dxDBTreeList1->topLevelCount() > 0)
        dxDBTreeList1->collapseToFirst(true);
}

void TPL_VSP::Button1Click()
{
    // The place must be taken before the columns and rows are rebuilt. Goods rows share the node
    // key -1, so id_Goods is needed beside id_Ctg_Goods to tell them apart.
    const TreeSpot spot = dxDBTreeList1->spot(QStringLiteral("id_Goods"), QStringLiteral("id_Ctg_Goods"));
    const auto relocate
        = [this, spot] { dxDBTreeList1->locate(spot, QStringLiteral("id_Goods"), QStringLiteral("id_Ctg_Goods")); };
    try {
        buildMonthColumns();
        readData();
    } catch (...) {
        // The tree may already have been rebuilt when the error came, so the place is restored on
        // this path too.
        relocate();
        throw;
    }
    relocate();
}

void ShowPL_VSP()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TPL_VSP>(0, p);
}

} // namespace qrt::client
