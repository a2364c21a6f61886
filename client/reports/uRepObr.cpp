/*
 * Lists the samples of a chosen month in an upper grid and, on request, the operations of one
 * sample in a lower grid. Reload closes both data sets and opens the upper one; activating a
 * sample starts a short timer whose timeout runs LoadSample, which fills the lower grid. Moving to
 * another sample empties the lower grid again, so it does not show operations of a row that is no
 * longer current. Activating a line below opens its operation. The export buttons follow the state
 * of the two data sets through updateActions.
 */
#include "uRepObr.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uRepLoss.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int kFirstSampleYear = 2013;
const QString kNumberFormat = QStringLiteral("### ### ##0.##");

// The constructor restores the upper grid's layout from this key and the destructor saves it
// there, so both must use the same one. The lower grid's layout is not kept.
QString layoutKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("qTRepObr");
}

QList<GridColumn> sampleColumns()
{
    return {ListColumn(QStringLiteral("OrdNum"), QStringLiteral("Образец/тест"), 120),
        ListColumn(QStringLiteral("MinDateCreate"), QStringLiteral("Дата"), 100),
        ListColumn(QStringLiteral("SummRaw"), QStringLiteral("Сумма сырья"), 100),
        ListColumn(QStringLiteral("AmountFact"), QStringLiteral("Продукция|Кол-во"), 80),
        ListColumn(QStringLiteral("SummProd"), QStringLiteral("Продукция|Сумма"), 100),
        ListColumn(QStringLiteral("ProdName"), QStringLiteral("Продукция|Название"), 160),
        ListColumn(QStringLiteral("CAName"), QStringLiteral("Клиент"), 160),
        ListColumn(QStringLiteral("OtherName"), QStringLiteral("Иная продукция|Резка->склад"), 160),
        ListColumn(QStringLiteral("SummOther"), QStringLiteral("Иная продукция|Сумма"), 100)};
}

QList<GridColumn> lineColumns()
{
    return {ListColumn(QStringLiteral("id_Oper"), QStringLiteral("№ операции"), 80),
        ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Дата"), 90, QStringLiteral("dd-mm-yyyy")),
        ListColumn(QStringLiteral("TypeName"), QStringLiteral("Тип"), 70),
        ListColumn(QStringLiteral("ReprName"), QStringLiteral("Свой объект"), 140),
        ListColumn(QStringLiteral("SrcName"), QStringLiteral("Чужой объект"), 140),
        ListColumn(QStringLiteral("GoodsName"), QStringLiteral("Товар"), 160),
        ListColumn(QStringLiteral("AmountOper"), QStringLiteral("Кол-во"), 80, kNumberFormat),
        ListColumn(QStringLiteral("PriceOper"), QStringLiteral("Цена"), 80, kNumberFormat),
        ListColumn(QStringLiteral("SummOper"), QStringLiteral("Сумма"), 100, kNumberFormat),
        ListColumn(QStringLiteral("OpComment"), QStringLiteral("Комментарий"), 200)};
}

DataGrid* newGrid(QWidget* parent, const char* name, ClientDataSet* ds, const QList<GridColumn>& cols)
{
    auto* g = new DataGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setReadOnly(true);
    g->setDataSet(ds);
    g->setColumns(cols);
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    return g;
}

} // namespace

TRepObr::TRepObr()
    : TReportWindow(QStringLiteral("TRepObr"), QStringLiteral("Затраты на образцы"), QStringLiteral("qTRepObr"))
{
    setObjectName(QStringLiteral("RepObr"));
    setOperKinds({1});
    dtFrom->hide();
    dtTo->hide();
    // Both data sets read from one provider and differ in @OrdNum: Reload sends Null to get the
    // samples of a month, LoadSample sends a sample's number to get its operations.
    for (ClientDataSet* ds : {&cdsObr, &cdsObrDet}) {
        ds->setSource(ServerProviders());
        ds->setProviderName(QStringLiteral("dsOrb"));
    }
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    FillYearCombo(cbYear, kFirstSampleYear);
    cbM = new QComboBox(this);
    cbM->setObjectName(QStringLiteral("cbM"));
    for (int m = 1; m <= 12; ++m)
        cbM->addItem(ReportMonthName(m), m);
    // The item index is the month less one: in March, month 3, index 2 is chosen, and Reload adds
    // the one back for @M.
    cbM->setCurrentIndex(Clock::today().month() - 1);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Год"), this));
    top->addWidget(cbYear);
    top->addWidget(new QLabel(QStringLiteral("Месяц"), this));
    top->addWidget(cbM);
    top->addWidget(Button1);
    top->addWidget(btnExcel);
    top->addStretch();
    mainLayout()->addLayout(top);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = newGrid(splitter, "DBGridEh1", &cdsObr, sampleColumns());
    DBGridEh2 = newGrid(splitter, "DBGridEh2", &cdsObrDet, lineColumns());
    // The saved layout is applied after newGrid has set the columns, since it needs columns to act
    // on.
    LoadGridEhLayout(DBGridEh1, layoutKey());
    // Samples with Cnt above 0 are drawn in the palette's disabled text colour; a Cnt of 0 leaves
    // the style as it is. The active check comes first so that Cnt is not read from a closed data
    // set.
    DBGridEh1->setCellStyleHook([this](const CellInfo& info, CellStyle& style) {
        if (info.record.dataSet().isActive() && valueAsInteger(info.record.value(QStringLiteral("Cnt"))) > 0)
            style.foreground = palette().color(QPalette::Disabled, QPalette::Text);
    });
    aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    aExcelDet = new QAction(QStringLiteral("В Excel"), this);
    aExcelDet->setObjectName(QStringLiteral("aExcelDet"));
    DBGridEh1->addAction(aExcel);
    DBGridEh2->addAction(aExcelDet);
    mainLayout()->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    // The load is put off to the event loop, so it runs after the grid has finished handling the
    // activation. Starting a timer that is already running restarts it, so two quick activations
    // end in one load.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { ActionGuard::run([this] { LoadSample(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reread(); }); });
    connect(aExcel, &QAction::triggered, this, [this] { ActionGuard::run([this] { exportGrid(DBGridEh1); }); });
    // The button goes through the action, so both share one handler, and a disabled action ignores
    // the trigger.
    connect(btnExcel, &QPushButton::clicked, aExcel, &QAction::trigger);
    connect(aExcelDet, &QAction::triggered, this, [this] { ActionGuard::run([this] { exportGrid(DBGridEh2); }); });
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this] {
        if (cdsObr.isActive() && !cdsObr.isEmpty())
            Timer1->start();
    });
    connect(DBGridEh2, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { OpenLine(); }); });
    // Stopping the timer drops a load still waiting from an activation of the former row;
    // otherwise it would run for the new row unasked.
    connect(&cdsObr, &ClientDataSet::cursorMoved, this, [this] {
        // Another sample: its operations are read again on request.
        Timer1->stop();
        cdsObrDet.close();
        updateActions();
    });
    connect(&cdsObrDet, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
    updateActions();
}

TRepObr::~TRepObr()
{
    // Runs while the grid still exists: child widgets are destroyed later, by the base class
    // destructor.
    SaveGridEhLayout(DBGridEh1, layoutKey());
}

void TRepObr::Reload()
{
    WaitCursor wait;
    // The guard updates the buttons after a failed open() too, when both grids have already been
    // emptied.
    const auto done = qScopeGuard([this] { updateActions(); });
    // A waiting sample load is cancelled and the lower grid closed before the upper rows go, so
    // nothing below outlives the list it came from.
    Timer1->stop();
    cdsObrDet.close();
    cdsObr.close();
    cdsObr.setParam(u"@Year", ChosenYear(cbYear));
    // LoadData reaches this method without the month check made in Reread, so a missing month is
    // possible here and is sent as Null.
    cdsObr.setParam(u"@M", cbM->currentIndex() < 0 ? QVariant() : QVariant(cbM->currentIndex() + 1));
    cdsObr.setParam(u"@OrdNum", QVariant());
    cdsObr.open();
}

void TRepObr::Reread()
{
    // Index -1 means no month is chosen. The check comes before Reload, so a refusal leaves the
    // rows on screen untouched.
    if (cbM->currentIndex() < 0)
        throw UserError(QStringLiteral("Не выбран месяц"));
    Reload();
}

void TRepObr::LoadSample()
{
    Timer1->stop();
    // Set before the early return, so the lower export action is updated also when there is no
    // sample to load.
    const auto done = qScopeGuard([this] { updateActions(); });
    cdsObrDet.close();
    if (!cdsObr.isActive() || cdsObr.isEmpty())
        return;
    // The year and month are those the list was read with, not those now in the boxes. If the list
    // was read for March and the box has since been moved to May, the operations asked for are
    // still March's.
    cdsObrDet.setParam(u"@Year", cdsObr.paramValue(u"@Year"));
    cdsObrDet.setParam(u"@M", cdsObr.paramValue(u"@M"));
    cdsObrDet.setParam(u"@OrdNum", cdsObr.currentRecord().value(QStringLiteral("OrdNum")).toString());
    cdsObrDet.open();
}

void TRepObr::OpenLine()
{
    // An activation can arrive with no line to open, and currentRecord() needs a current row.
    if (!cdsObrDet.isActive() || cdsObrDet.isEmpty())
        return;
    const RecordRef r = cdsObrDet.currentRecord();
    TOperDate oper;
    oper.id_Oper = int(valueAsInteger(r.value(QStringLiteral("id_Oper"))));
    oper.OperVid = int(valueAsInteger(r.value(QStringLiteral("OType"))));
    OpenOperation(oper);
}

void TRepObr::updateActions()
{
    // The upper grid's rows govern both the button and the action; the lower grid has an action
    // alone.
    const bool rows = cdsObr.isActive() && !cdsObr.isEmpty();
    aExcel->setEnabled(rows);
    btnExcel->setEnabled(rows);
    aExcelDet->setEnabled(cdsObrDet.isActive() && !cdsObrDet.isEmpty());
}

void TRepObr::exportGrid(DataGrid* grid)
{
    // The whole window is disabled while the export runs, so its rows cannot be reread or changed
    // from here meanwhile. The guard enables it again after an exception as well.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    GridEhToExcel(*grid, windowTitle());
}

void ShowRepObr()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TRepObr>(0, p);
}

} // namespace qrt::client
