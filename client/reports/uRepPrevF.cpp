/*
 * Compares planned and actual cost and profit of orders for a year, a month and an optional
 * production line. Reread checks that a month is chosen and calls Load, which turns the three
 * boxes into parameters, sets the title and opens the data set. Activating a row passes its
 * project number to a window supplied by the catalogue services. The export takes the grid as it
 * stands, under the window's current title. The grid's layout is restored in the constructor and
 * saved in the destructor under one key.
 */
#include "uRepPrevF.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kPrevFKey = QStringLiteral("qTRepPrevF");
const QString kPrevFAmount = QStringLiteral("### ### ### ##0.00");

// The order matters: the position in this list becomes the index in cbM, and Load sends that index
// plus one as the month.
const char* const kPrevFMonths[] = {
    "Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

QList<GridColumn> prevFactColumns()
{
    // Columns are amounts unless told otherwise and get the two-decimal format; the text columns
    // at the start pass false to stay unformatted.
    const auto col = [](const char* field, const char* title, bool amount = true) {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        if (amount)
            c.displayFormat = kPrevFAmount;
        return c;
    };
    return {col("PrjNum", "№ заказа", false), col("OwnName", "Заказчик", false), col("Name", "Наименование", false),
        col("Komposit", "Материал", false), col("Amount2", "Кол-во, кг"), col("Inv1", "Предварит себест 1 кг, руб."),
        col("Inv2", "Фактич с/с 1 кг, руб."), col("InvDelta", "Разница предварит. и фактич.с\\с 1 кг, руб."),
        col("Price", "Цена, руб. (включая клише)"), col("PriceDeltaPlan", "Плановая прибыль на 1 кг, руб."),
        col("PriceDeltaFact", "Фактическая прибыль на 1 кг, руб."),
        col("InvPrev1", "Предварит. с\\с пленки и клише, руб."), col("InvPrev2", "Факт. с\\с пленки и клише, руб."),
        col("InvPrevDelta", "Разница между предвар.и фактич.с\\с, руб."),
        col("PlenkaNKlisheTotal", "Выручка за пленку и клише, руб."),
        col("PlenkaNKlisheDelta", "Результат за пленку и клише, руб.")};
}

} // namespace

TRepPrevF::TRepPrevF()
    : TReportWindow(QStringLiteral("TRepPrevF"), QStringLiteral("Планируемая фактическая прибыль"), kPrevFKey)
{
    setObjectName(QStringLiteral("RepPrevF"));
    cdsPrevFact.setSource(ServerProviders());
    cdsPrevFact.setProviderName(QStringLiteral("dsPrevFact"));
    const QDate today = Clock::today();
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    // The years ascend, so the last item is the current year. If the clock stood before 2014 the
    // list would be empty, the index -1, and Load would send a Null year.
    for (int y = 2014; y <= today.year(); ++y)
        cbYear->addItem(QString::number(y));
    cbYear->setCurrentIndex(cbYear->count() - 1);
    cbM = new QComboBox(this);
    cbM->setObjectName(QStringLiteral("cbM"));
    for (const char* m : kPrevFMonths)
        cbM->addItem(QString::fromUtf8(m));
    cbM->setCurrentIndex(today.month() - 1);
    cbLineNum = new QComboBox(this);
    cbLineNum->setObjectName(QStringLiteral("cbLineNum"));
    cbLineNum->addItems({QStringLiteral("Все"), QStringLiteral("Старая"), QStringLiteral("Новая")});
    // The box starts with nothing chosen, which Load treats the same as the first item, "Все": all
    // lines.
    cbLineNum->setCurrentIndex(-1);
    btReread = new QPushButton(QStringLiteral("Перечитать"), this);
    btReread->setObjectName(QStringLiteral("btReread"));
    btExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btExcel->setObjectName(QStringLiteral("btExcel"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Год"), this));
    top->addWidget(cbYear);
    top->addWidget(new QLabel(QStringLiteral("Месяц"), this));
    top->addWidget(cbM);
    top->addWidget(new QLabel(QStringLiteral("Линия"), this));
    top->addWidget(cbLineNum);
    top->addWidget(btReread);
    top->addWidget(btExcel);
    top->addStretch();
    mainLayout()->addLayout(top);

    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(&cdsPrevFact);
    grid->setColumns(prevFactColumns());
    grid->setReadOnly(true);
    grid->setKeyField(QStringLiteral("id_Project"));
    // The colour is read once and copied into the hook, so a later palette change does not reach
    // an open window.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    grid->setCellStyleHook([menu](const CellInfo& info, CellStyle& style) {
        // Rows whose XXX is exactly 0 are set off in bold on the menu colour. A Null is tested
        // separately, so it stays plain like a nonzero value and is not taken for 0.
        if (isNullish(info.record.value(u"XXX")) || valueAsInteger(info.record.value(u"XXX")) != 0)
            return;
        QFont bold;
        bold.setBold(true);
        style.font = bold;
        style.background = menu;
    });
    mainLayout()->addWidget(grid, 1);
    LoadGridEhLayout(grid, QString::fromLatin1(kRegRoot) + kPrevFKey);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    aDetail = new QAction(QStringLiteral("Детализация"), this);
    aDetail->setObjectName(QStringLiteral("aDetail"));
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the table view the signal's position is in viewport coordinates,
    // so it is mapped through the viewport; mapping through the view itself would shift the menu
    // by the size of the headers.
    connect(grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(aExcel);
        menu.exec(grid->view()->viewport()->mapToGlobal(at));
    });
    connect(btReread, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reread(); }); });
    connect(btExcel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { ExportToExcel(); }); });
    connect(aExcel, &QAction::triggered, this, [this] { ActionGuard::run([this] { ExportToExcel(); }); });
    connect(aDetail, &QAction::triggered, this, [this] { ActionGuard::run([this] { ShowDetail(); }); });
    connect(grid, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { ShowDetail(); }); });
    updateActions();
}

TRepPrevF::~TRepPrevF()
{
    // Must stay the same key as in the constructor, or the saved layout would not be found at the
    // next opening.
    SaveGridEhLayout(grid, QString::fromLatin1(kRegRoot) + kPrevFKey);
}

void TRepPrevF::updateActions()
{
    // The cursor's moves are not connected here, so Load has to call this itself after each
    // attempt to open.
    const bool rows = cdsPrevFact.isActive() && !cdsPrevFact.isEmpty();
    btExcel->setEnabled(rows);
    aExcel->setEnabled(rows);
    aDetail->setEnabled(rows);
}

void TRepPrevF::Load()
{
    WaitCursor wait;
    cdsPrevFact.close();
    QVariant line;
    const int chosen = cbLineNum->currentIndex();
    // The indexes 1 and 2 are themselves the line numbers sent: "Новая" gives @LineNum 2 and a
    // title ending in "линия Новая". Index 0 or -1 leaves the variant Null, which asks for all
    // lines.
    if (chosen == 1 || chosen == 2) {
        line = chosen;
        setWindowTitle(QStringLiteral("Планируемая фактическая прибыль - линия ") + cbLineNum->currentText());
    } else {
        setWindowTitle(QStringLiteral("Планируемая фактическая прибыль - все линии"));
    }
    // An empty choice of year or month is sent as Null. The year is taken from the item's text,
    // the month from its index: index 4, "Май", gives 5.
    cdsPrevFact.setParam(u"@Year", cbYear->currentIndex() >= 0 ? QVariant(cbYear->currentText().toInt()) : QVariant());
    cdsPrevFact.setParam(u"@M", cbM->currentIndex() >= 0 ? QVariant(cbM->currentIndex() + 1) : QVariant());
    cdsPrevFact.setParam(u"@LineNum", line);
    try {
        cdsPrevFact.open();
    } catch (...) {
        // The former rows were closed above, so the buttons must be updated on failure too before
        // the error goes on to the caller.
        updateActions();
        throw;
    }
    updateActions();
}

void TRepPrevF::Reread()
{
    // Checked before Load, which closes the data set at once; a refusal therefore keeps the rows
    // already shown.
    if (cbM->currentIndex() < 0)
        throw UserError(QStringLiteral("Не выбран месяц"));
    Load();
}

void TRepPrevF::ShowDetail()
{
    // Activating a row calls this method directly and not through aDetail, so the action's
    // disabled state does not cover it and the rows are checked again. An unset service makes the
    // call do nothing.
    if (!cdsPrevFact.isActive() || cdsPrevFact.isEmpty() || !Catalogue().services.showInvMain)
        return;
    Catalogue().services.showInvMain(this, int(valueAsInteger(cdsPrevFact.value(u"id_Project"))), false, false);
}

void TRepPrevF::ExportToExcel()
{
    if (!cdsPrevFact.isActive() || cdsPrevFact.isEmpty())
        return;
    // The window takes no input during the export, and the guard enables it again however the
    // export ends.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    GridEhToExcel(*grid, windowTitle());
}

void ShowRepPrevF()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TRepPrevF>(0, p);
}

} // namespace qrt::client
