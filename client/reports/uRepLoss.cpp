/*
 * Builds yearly cost reports from a shared window, with a business selector, a year list and a
 * grid, and a concrete report chosen by number. Reload closes the set, fills its parameters
 * through a callback and opens it only when a year and a business are chosen; the detail and Excel
 * commands then follow the state of the rows. ShowDetail turns the current row and column into the
 * record for the detail window. The report number decides the caption, a query parameter and the
 * key of the saved grid layout, so different reports keep separate column settings.
 */
#include "uRepLoss.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "uRepLossDet.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qrt::client {

namespace {

constexpr const char* kAmountFormat = "### ### ##0.00";
constexpr int kFirstLossYear = 2009;

// Caption of each report number; another number keeps the caption it has.
QString lossCaption(int repNum)
{
    switch (repNum) {
    case 100:
        return QStringLiteral("Налоги");
    case 200:
        return QStringLiteral("Затраты по офисам");
    case 300:
        return QStringLiteral("Сводный отчет по затратам");
    case 400:
        return QStringLiteral("Расходы производства");
    default:
        return {};
    }
}

GridColumn amountColumn(const QString& field, const QString& title)
{
    return ListColumn(field, title, 93, QString::fromLatin1(kAmountFormat));
}

// Field names are a prefix with three endings, so M1 gives M1_C, M1_NC and M1_TOTAL. Counted from
// 0, the name is column 0, the months fill 1 to 36, the average 37 to 39 and the year 40 to 42,
// which makes 43 columns.
QList<GridColumn> lossColumns()
{
    QList<GridColumn> cols{ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 120)};
    const auto three = [&cols](const QString& prefix, const QString& band) {
        // The bar parts the band from the column caption; LossMonthTitle searches for these same
        // endings, so both places must change together.
        cols << amountColumn(prefix + QStringLiteral("_C"), band + QStringLiteral("|Нал"))
             << amountColumn(prefix + QStringLiteral("_NC"), band + QStringLiteral("|Безнал"))
             << amountColumn(prefix + QStringLiteral("_TOTAL"), band + QStringLiteral("|Всего"));
    };
    for (int m = 1; m <= 12; ++m)
        three(QStringLiteral("M%1").arg(m), ReportMonthName(m));
    three(QStringLiteral("AVG"), QStringLiteral("Среднее за месяц"));
    three(QStringLiteral("Y"), QStringLiteral("Итого за год"));
    return cols;
}

} // namespace

QString ReportMonthName(int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
        "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    // A number outside 1 to 12 gives an empty string instead of reading past the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// Both ends are included: 2009 and 2011 give 2009, 2010 and 2011. A first year later than the
// current one gives an empty list.
QList<int> ReportYears(int first, int current)
{
    QList<int> years;
    for (int y = first; y <= current; ++y)
        years << y;
    return years;
}

// The argument chosen is a position in the list, not a year. A negative one selects the last
// entry, the current year, and one past the end is cut back to it: with four entries 9 becomes 3.
// With no entries both branches give -1, which means no selection.
void FillYearCombo(QComboBox* box, int first, int chosen)
{
    box->clear();
    for (int y : ReportYears(first, Clock::today().year()))
        box->addItem(QString::number(y), y);
    box->setCurrentIndex(chosen < 0 ? box->count() - 1 : std::min(chosen, int(box->count()) - 1));
}

// Zero stands for no selection, and openRows relies on it to leave the set closed.
int ChosenYear(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

int LossMonthOfColumn(int column)
{
    return int(std::floor((column - 1) / 3.0 + 0.8));
}

// "Январь|Нал" becomes "Январь", and a title without these endings comes back unchanged. The bar
// in the search text keeps "|Нал" from matching inside "|Безнал".
QString LossMonthTitle(QString title)
{
    for (const QString& part : {QStringLiteral("|Нал"), QStringLiteral("|Безнал"), QStringLiteral("|Всего")}) {
        const qsizetype at = title.indexOf(part);
        if (at >= 0)
            title.remove(at, part.size());
    }
    return title;
}

// --- the shared window ------------------------------------------------------

TRepYearWindow::TRepYearWindow(const QString& className, const QString& caption, const QString& provider)
    : TReportWindow(className, caption)
{
    // The report goes by whole years, so the period fields inherited from the base window are
    // hidden.
    dtFrom->hide();
    dtTo->hide();
    cdsRep.setSource(ServerProviders());
    cdsRep.setProviderName(provider);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    cbYear = new QComboBox(this);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    FillYearCombo(cbYear, kFirstLossYear);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnDetail = new QPushButton(QStringLiteral("Детализация"), this);
    btnDetail->setObjectName(QStringLiteral("btnDetail"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    m_top = new QHBoxLayout;
    m_top->addWidget(fBsnSelector1);
    m_top->addWidget(new QLabel(QStringLiteral("Год"), this));
    m_top->addWidget(cbYear);
    m_top->addWidget(Button1);
    m_top->addWidget(btnDetail);
    m_top->addWidget(btnExcel);
    m_top->addStretch();
    mainLayout()->addLayout(m_top);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataSet(&cdsRep);
    DBGridEh1->setKeyField(QStringLiteral("ID"));
    DBGridEh1->setContextMenuPolicy(Qt::ActionsContextMenu);
    aDetail = new QAction(QStringLiteral("Детализация"), this);
    aDetail->setObjectName(QStringLiteral("aDetail"));
    aExcel = new QAction(QStringLiteral("В Excel"), this);
    aExcel->setObjectName(QStringLiteral("aExcel"));
    DBGridEh1->addActions({aDetail, aExcel});
    mainLayout()->addWidget(DBGridEh1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reload(); }); });
    connect(aDetail, &QAction::triggered, this, [this] { ActionGuard::run([this] { ShowDetail(); }); });
    // The buttons only trigger the actions, so the grid's menu and the buttons share one guarded
    // handler.
    connect(btnDetail, &QPushButton::clicked, aDetail, &QAction::trigger);
    connect(aExcel, &QAction::triggered, this, [this] { ActionGuard::run([this] { exportGrid(); }); });
    connect(btnExcel, &QPushButton::clicked, aExcel, &QAction::trigger);
    // Together with the call at the end of openRows this keeps the commands in step with the rows;
    // the direct call below sets the state for the still unopened set.
    connect(&cdsRep, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
    updateActions();
}

int TRepYearWindow::selectedYear() const
{
    return ChosenYear(cbYear);
}

QVariant TRepYearWindow::business() const
{
    return fBsnSelector1->GetBsnID();
}

void TRepYearWindow::setupGrid(const QList<GridColumn>& columns, const QString& layoutKey)
{
    // The columns come first, because the saved layout is applied to columns that are already in
    // the grid.
    DBGridEh1->setColumns(columns);
    m_layoutKey = layoutKey;
    LoadGridEhLayout(DBGridEh1, m_layoutKey);
}

void TRepYearWindow::openRows(const std::function<void(const QVariant& business)>& setParams)
{
    WaitCursor wait;
    // Runs on every way out, also when setParams or open throws, so the commands do not stay
    // enabled over a closed set.
    const auto done = qScopeGuard([this] { updateActions(); });
    cdsRep.close();
    const QVariant bsn = business();
    setParams(bsn);
    // Null and negative businesses leave the set closed and the grid empty, while zero is let
    // through. The parameters have been set in either case.
    if (selectedYear() != 0 && !isNullish(bsn) && valueAsInteger(bsn) >= 0)
        cdsRep.open();
}

void TRepYearWindow::updateActions()
{
    // An open set without rows counts as nothing to detail or export.
    const bool rows = cdsRep.isActive() && !cdsRep.isEmpty();
    for (QAction* a : {aDetail, aExcel})
        a->setEnabled(rows);
    btnDetail->setEnabled(rows);
    btnExcel->setEnabled(rows);
}

void TRepYearWindow::exportGrid()
{
    // The window takes no input during the export, so the user cannot reload the rows meanwhile;
    // the guard enables it again after an error as well.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    GridEhToExcel(*DBGridEh1, windowTitle());
}

void TRepYearWindow::ShowDetail()
{
    if (!cdsRep.isActive() || cdsRep.isEmpty())
        return;
    const RecordRef r = cdsRep.currentRecord();
    TLossDetailData d;
    d.id_business = int(valueAsInteger(business()));
    d.Year = selectedYear();
    d.RepNum = detailRepNum();
    const QString name = r.value(QStringLiteral("Name")).toString().trimmed();
    const QString parent = r.value(QStringLiteral("ParentName")).toString();
    // A Null PID marks a top row, whose own name goes into Str3. A child row puts its parent's
    // name there and its own into Str4.
    if (isNullish(r.value(QStringLiteral("PID")))) {
        d.Str3 = name;
        d.Str4 = QString(QLatin1String(""));
    } else {
        d.Str3 = parent.trimmed();
        d.Str4 = name;
    }
    // Without a current cell the index gives column -1, which is raised to 0, the first column.
    const int column = std::max(0, DBGridEh1->view()->currentIndex().column());
    d.M = monthOfColumn(column);
    const QList<GridColumn> cols = DBGridEh1->model()->columns();
    const QString title = column < cols.size() ? cols[column].title : QString();
    ShowRepLossDet(windowTitle() + u' ' + parent + u'/' + name + QStringLiteral(", месяц ") + monthTitle(title), d);
}

// --- the cost report -----------------------------------------------------------

TRepLoss::TRepLoss(int repNum)
    : TRepYearWindow(QStringLiteral("TRepLoss"), lossCaption(repNum), QStringLiteral("dsRPT_NewRepTree"))
    , m_repNum(repNum)
{
    setObjectName(QStringLiteral("RepLoss"));
    Button2 = new QPushButton(QStringLiteral("Не вошли в отчеты"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // The top row ends with a stretch, so inserting at count() - 1 puts the button before it,
    // beside the others.
    topRow()->insertWidget(topRow()->count() - 1, Button2);
    // The destructor saves the layout under this same key, so the two have to change together.
    setupGrid(lossColumns(), regKey(QString::number(repNum)));
    DBGridEh1->setCellStyleHook([this](const CellInfo& info, CellStyle& style) {
        // The state of the set is tested first, so no value is read from a closed one. Rows with a
        // parent keep the normal font, and top rows become bold.
        if (!info.record.dataSet().isActive() || !isNullish(info.record.value(QStringLiteral("PID"))))
            return;
        QFont font = DBGridEh1->font();
        font.setBold(true);
        style.font = font;
    });
    connect(Button2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { ShowNotInReports(); }); });
}

TRepLoss::~TRepLoss()
{
    // Has to happen here, before the base destructors delete the grid together with the window's
    // other children.
    SaveGridEhLayout(DBGridEh1, regKey(QString::number(m_repNum)));
}

void TRepLoss::Reload()
{
    const QString caption = lossCaption(m_repNum);
    // A report number without a caption of its own gives an empty string, which must not wipe the
    // title.
    if (!caption.isEmpty())
        setWindowTitle(caption);
    openRows([this](const QVariant& bsn) {
        // The business goes out with its sign turned, 5 as -5, whereas the check in openRows and
        // the record for the detail window use the plain number.
        cdsRep.setParam(u"@Id_business", isNullish(bsn) ? QVariant() : QVariant(-valueAsInteger(bsn)));
        cdsRep.setParam(u"@RepNum", m_repNum);
        cdsRep.setParam(u"@Year", selectedYear());
        // The tree is read for no single row or month, so the three narrowing parameters are Null.
        cdsRep.setParam(u"@Str3", QVariant());
        cdsRep.setParam(u"@Str4", QVariant());
        cdsRep.setParam(u"@M", QVariant());
    });
}

void TRepLoss::ShowNotInReports()
{
    const QVariant bsn = business();
    // Stricter than openRows: zero is refused here along with Null and negative values.
    if (isNullish(bsn) || valueAsInteger(bsn) < 1)
        FailMissingInput(QStringLiteral("Не выбран бизнес"), fBsnSelector1->edName);
    TLossDetailData d;
    d.id_business = int(valueAsInteger(bsn));
    d.Year = selectedYear();
    // Str3, Str4 and M keep what TLossDetailData starts with, since no row or month of the grid is
    // involved.
    d.RepNum = kRepNotInReports;
    ShowRepLossDet(QStringLiteral("Не вошли в отчет"), d);
}

void ShowRepLoss(int repNum)
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TRepLoss>(0, p, repNum);
}

} // namespace qrt::client
