/*
 * Lists the counterparties of a business in a tree of groups with the date of each one's last
 * shipment, and opens the settlements of that day. The constructor builds the controls and binds
 * the tree to cdsCAByDateLastBay; every read goes through LoadLastBay, whether from the button or
 * from the filter on opening. The tree does not follow the dataset by itself, so LoadLastBay
 * rebuilds it after success and after failure alike.
 */
#include "uCAByDateLastBay.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Clock.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TCAByDateLastBay::TCAByDateLastBay()
    : TReportWindow(QStringLiteral("TCAByDateLastBay"), QStringLiteral("Последние отгрузки"))
{
    setObjectName(QStringLiteral("CAByDateLastBay"));
    cdsCAByDateLastBay.setSource(ServerProviders());
    cdsCAByDateLastBay.setProviderName(QStringLiteral("dsCAByDateLastBay"));
    // The period starts 30 days back from today; only the start is changed here.
    dtFrom->setDate(Clock::today().addDays(-30));
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(makePeriodRow(QStringLiteral("Дата c"), QStringLiteral("по")));
    top->addWidget(Button1);
    top->addStretch();
    mainLayout()->addLayout(top);

    dxDBTreeList1 = new TDataTree(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setShowBands(false);
    // ID is the key of a row and id_CAGroup names its parent, which is how counterparties come to
    // hang under their groups.
    dxDBTreeList1->bind(&cdsCAByDateLastBay, QStringLiteral("ID"), QStringLiteral("id_CAGroup"), QString());
    dxDBTreeList1->setDataColumns({{QString()}},
        {{QStringLiteral("Name"), QStringLiteral("Название"), 0},
            {QStringLiteral("LastDate"), QStringLiteral("Дата"), 0, true, QStringLiteral("dd-mm-yyyy")},
            {QStringLiteral("id_ContrAgent"), QStringLiteral("id_ContrAgent"), 0, false},
            {QStringLiteral("id_CAGroup"), QStringLiteral("id_CAGroup"), 0, false},
            {QStringLiteral("ID"), QStringLiteral("ID"), 0, false}});
    // Only the top level is tinted; an invalid QColor stands for the ordinary background of deeper
    // rows.
    dxDBTreeList1->rowColour = [](const RecordRef&, bool top) { return top ? QColor(228, 226, 224) : QColor(); };
    dxDBTreeList1->rowImage = [](const RecordRef&, bool top) { return top ? 3 : 1; };
    mainLayout()->addWidget(dxDBTreeList1, 1);

    aBalance = new QAction(QStringLiteral("Взаиморасчеты"), this);
    aBalance->setObjectName(QStringLiteral("aBalance"));
    dxDBTreeList1->addMenuActions({aBalance}, true);
    // Group rows have no id_ContrAgent, so the settlements action disappears from the menu while
    // one of them is current.
    connect(dxDBTreeList1, &TDataTree::nodeChanged, this,
        [this] { aBalance->setVisible(!isNullish(dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent")))); });
    connect(aBalance, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            const QVariant ca = dxDBTreeList1->currentValue(QStringLiteral("id_ContrAgent"));
            // Checked again at the moment of the click: the current row may have no counterparty,
            // and showReport is a hook that may not have been set.
            if (isNullish(ca) || !Catalogue().services.showReport)
                return;
            // The settlements of the day of the last shipment.
            const QVariant day = dxDBTreeList1->currentValue(QStringLiteral("LastDate"));
            TParamBlnc p;
            // Only the counterparty and the day are added to the initialised record; the window's
            // own period plays no part in what is opened.
            InitParamBlnc(p);
            p.id_ContrAgent = ca;
            p.DateFrom = day;
            p.DateTo = day;
            Catalogue().services.showReport(QStringLiteral("ShowBalance"), p, 0);
        });
    });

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
    // Drops every handler already attached to this signal, so that the one connected next is the
    // only one. It must stay before that connect, which it would otherwise undo too; without it
    // the earlier handlers would run along with this export.
    disconnect(dxDBTreeList1->aExportBranch, &QAction::triggered, nullptr, nullptr);
    connect(dxDBTreeList1->aExportBranch, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportBranch(fBsnSelector1->GetBsnName()); }); });
    // The business name is asked for at the click, so the export carries the business selected at
    // that moment.
    connect(btnExcel, &QPushButton::clicked, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportAll(fBsnSelector1->GetBsnName()); }); });
    connect(btnPreview, &QPushButton::clicked, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->preview(windowTitle(), false); }); });
    connect(Button1, &QPushButton::clicked, this,
        [this] { ActionGuard::run([this] { LoadLastBay(fBsnSelector1->GetBsnID()); }); });
}

// Sets the selector to the business first, so the window and the data agree when the call comes
// from outside. The dates are taken from the controls and are not changed here.
void TCAByDateLastBay::LoadLastBay(const QVariant& business)
{
    fBsnSelector1->SetBsnID(business);
    WaitCursor wait;
    try {
        cdsCAByDateLastBay.close();
        // Without a data module the user id goes as an empty value instead of a null pointer being
        // dereferenced.
        cdsCAByDateLastBay.setParam(u"@id_User", TDM::instance() ? QVariant(TDM::instance()->userId()) : QVariant());
        cdsCAByDateLastBay.setParam(u"@id_business", business);
        // The flag of DayBound tells the two ends of the period apart: false for the first day,
        // true for the last.
        cdsCAByDateLastBay.setParam(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
        cdsCAByDateLastBay.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
        // With a Null business the dataset stays closed and the tree is rebuilt over it, which
        // leaves the window empty. The value -1 is not Null, so it does reach the server.
        if (!isNullish(business))
            cdsCAByDateLastBay.open();
    } catch (...) {
        // The old dataset was closed before the failure, so the tree is rebuilt here too and does
        // not go on showing rows of the previous read. The error still reaches the caller.
        dxDBTreeList1->rebuild();
        throw;
    }
    dxDBTreeList1->rebuild();
    // The first row exists only when the tree has a top level. Collapsing comes before the
    // selection, so the window opens on the first group with the rest folded.
    if (dxDBTreeList1->topLevelCount() > 0) {
        dxDBTreeList1->view()->collapseAll();
        dxDBTreeList1->setCurrent(dxDBTreeList1->treeModel()->index(0, 0));
    }
}

void ShowCAByDateLastBay(const QVariant& business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = business;
    TReportWindow::Open<TCAByDateLastBay>(0, p);
}

} // namespace qrt::client
