/*
 * Reads the movement of the accounts and groups in an object list and lays it out in a nine-column
 * grid. TakeFilter sets the period, the business selector and the list; LoadData turns the list
 * into id parameters and opens cdsCard; BuildGrid draws whatever that dataset holds. Refresh
 * refuses an empty list before it reaches LoadData. m_business remembers which business the list
 * is bound to, and both BusinessChanged and the destructor depend on it.
 */
#include "uAccCard_Adv.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ObjListFace.h"
#include "RegistrySettings.h"
#include "ReportGridTools.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ValueFormats.h"
#include "uDM.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int advKMaxAccounts = 40;
const ObjKinds advKListKinds{ObjKind::Account, ObjKind::AccountGroup};

// The constructor reads the saved business under this key and the destructor writes it there, so
// both must go through this function. The list height is kept under regKey() instead.
QString advComponentKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("AccCard_Adv");
}

} // namespace

TAccCard_Adv::TAccCard_Adv()
    : TGridReport(QStringLiteral("TAccCard_Adv"), QStringLiteral("Движение по счетам"), QStringLiteral("AccCard_Adv"))
{
    setObjectName(QStringLiteral("AccCard_Adv"));
    setOperKinds(OperKindsWithoutEmpty());
    cdsCard.setSource(ServerProviders());
    cdsCard.setProviderName(QStringLiteral("dsACard_Adv"));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Right::AccountCard);
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(makePeriodRow(QStringLiteral("Дата с"), QStringLiteral("Дата по")));
    top->addWidget(BitBtn2);
    top->addStretch();
    mainLayout()->addLayout(top);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    fObjList1 = MakeObjList(Splitter1);
    Splitter1->addWidget(fObjList1->frame());
    Splitter1->addWidget(AdvStringGrid1);
    finishLayout(nullptr, Splitter1);

    AdvStringGrid1->setFixedColumns(1);
    QAction* exportCaption = PopupMenu1->addAction(QStringLiteral("Экспорт в Excel"));
    connect(exportCaption, &QAction::triggered, this, [this] {
        ActionGuard::run([this] { ExportGridToExcel(*AdvStringGrid1, windowTitle(), QStringLiteral("0.##")); });
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Refresh(); }); });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { BusinessChanged(id); }); });

    // The dataset is still closed here, so this draws only the headers and two blank rows.
    BuildGrid();
    const QVariant bsn = LoadRegValue(advComponentKey(), QStringLiteral("id_Bsn"));
    // The saved business is put back only when exactly one business is available under this right;
    // with several the selector is left as it is.
    if (!isNullish(bsn) && Server().businesses(Right::AccountCard).size() == 1)
        fBsnSelector1->SetBsnID(bsn);
    const QVariant height = LoadRegValue(regKey(), QStringLiteral("fObjList1Height"));
    // Qt treats these sizes as relative weights when they don't add up to the splitter's height: a
    // saved 150 asks for 150 to 400 between list and grid.
    if (!isNullish(height))
        Splitter1->setSizes({int(height.toLongLong()), 400});
}

TAccCard_Adv::~TAccCard_Adv()
{
    SaveRegValue(qint64(fObjList1->frame()->height()), regKey(), QStringLiteral("fObjList1Height"));
    // The list is saved only once it has been bound to a business; a window that never got one
    // leaves the stored list as it was.
    if (!isNullish(m_business))
        fObjList1->SaveObjList();
    const QVariant bsn = fBsnSelector1->GetBsnID();
    // A missing business is stored as -1, the same value that configureList and LoadData use for
    // it.
    SaveRegValue(isNullish(bsn) ? QVariant(qint64(-1)) : bsn, advComponentKey(), QStringLiteral("id_Bsn"));
}

void TAccCard_Adv::configureList(const QVariant& business)
{
    // Kept exactly as given, null included, because BusinessChanged compares against it; only the
    // call below swaps null for -1.
    m_business = business;
    fObjList1->InitObjList(advKListKinds, isNullish(business) ? QVariant(-1) : business, advKMaxAccounts, true);
}

void TAccCard_Adv::TakeFilter(TParamBlnc& filter)
{
    TakePeriod(filter);
    fBsnSelector1->SetBsnID(filter.id_business);
    // The business is read back from the selector rather than taken from the filter, so the list
    // is bound to what the selector really shows. Binding comes before the objects are added,
    // since they go into the list of that business.
    configureList(fBsnSelector1->GetBsnID());
    fObjList1->AddObjsFromParamBlnc(filter);
    // The stored list is a fallback: it is loaded only if the filter has left the list empty, so
    // accounts passed by a caller are not mixed with saved ones.
    if (fObjList1->GetObjCount() == 0)
        fObjList1->LoadObjList();
}

void TAccCard_Adv::BusinessChanged(const QVariant& business)
{
    // Choosing the same business again must not rebuild the list, which would drop the user's
    // choice for the saved one. Nullness is compared beside the number so that no business and
    // business 0 count as different even if both convert to the same integer.
    if (valueAsInteger(business) == valueAsInteger(m_business) && isNullish(business) == isNullish(m_business))
        return;
    BuildGrid();
    configureList(business);
    fObjList1->LoadObjList();
}

void TAccCard_Adv::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    PeriodToFilter(f);
    // Closed before the parameters change, so that if nothing is opened below, BuildGrid finds no
    // records and draws a blank grid instead of the previous reading.
    cdsCard.close();
    // The accounts come from the list on the form, not from the filter passed in; the filter
    // supplies only the period here.
    const QVariant accounts = fObjList1->GetObjIDList(int(ObjKind::Account));
    const QVariant groups = fObjList1->GetObjIDList(int(ObjKind::AccountGroup));
    const QVariant bsn = fBsnSelector1->GetBsnID();
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(u"@id_AccList", accounts);
    cdsCard.setParamIfExists(u"@id_AccGroupList", groups);
    cdsCard.setParamIfExists(u"@id_business", isNullish(bsn) ? QVariant(-1) : bsn);
    // One of the two lists is enough to read. With both null the provider is not asked at all.
    if (!isNullish(accounts) || !isNullish(groups))
        cdsCard.open();
    BuildGrid();
}

void TAccCard_Adv::BuildGrid()
{
    TReportGrid& g = *AdvStringGrid1;
    // The operations tied to rows belong to the previous drawing and must go before the rows are
    // numbered anew.
    clearRowOpers();
    g.setDefaultRowHeight(21);
    const bool open = cdsCard.isActive();
    const int records = open ? cdsCard.recordCount() : 0;
    g.setColumnCount(9);
    // Two header rows stand above the records: 10 records make 12 rows, with data in rows 2 to 11.
    // Without records the grid keeps 4 rows, two of them blank.
    g.setRowCount(records > 0 ? records + 2 : 4);
    g.clearCells();
    g.setFixedRows(2);
    const struct {
        int column;
        const char16_t* text;
    } whole[] = {{1, u"Номер"}, {2, u"Счет"}, {3, u"В учетной валюте"}, {6, u"Итого"}};
    // These captions take both header rows; the expense and income captions below span two columns
    // each and have sum and currency under them.
    for (const auto& h : whole) {
        g.setCell(0, h.column, QString::fromUtf16(h.text), 4);
        g.mergeCells(0, h.column, 2, 1);
    }
    g.setCell(0, 4, QStringLiteral("Расход"), 4);
    g.mergeCells(0, 4, 1, 2);
    g.setCell(1, 4, QStringLiteral("Сумма"), 4);
    g.setCell(1, 5, QStringLiteral("Валюта"), 4);
    g.setCell(0, 7, QStringLiteral("Приход"), 4);
    g.mergeCells(0, 7, 1, 2);
    g.setCell(1, 7, QStringLiteral("Сумма"), 4);
    g.setCell(1, 8, QStringLiteral("Валюта"), 4);
    if (records > 0) {
        const RecordRef first = cdsCard.recordAt(0);
        CAName = first.asString(u"CAName");
        NAMEMain = first.asString(u"NAMEMain");
        // The field positions are looked up once before the loop instead of by name for each
        // record.
        const int fRes = cdsCard.requireField(u"isRes");
        const int fInfo = cdsCard.requireField(u"ExtInfo");
        const int fOper = cdsCard.requireField(u"id_Oper");
        const int fVid = cdsCard.requireField(u"OperVid");
        const int fMirr = cdsCard.requireField(u"is_Mirr");
        for (int r = 0; r < records; ++r) {
            const int row = 2 + r;
            const RecordRef rec = cdsCard.recordAt(r);
            // A row with a nonzero isRes carries only text: ExtInfo is spread over columns 1 to 8
            // and the row gets no operation, hence the skip before setRowOper.
            if (valueAsInteger(rec.value(fRes)) != 0) {
                g.setCell(row, 1, valueAsString(rec.value(fInfo)), 1);
                g.mergeCells(row, 1, 1, 8);
                continue;
            }
            TOperDate op;
            // A null operation id becomes -1, so the row still has an entry but names no real id.
            op.id_Oper = isNullish(rec.value(fOper)) ? -1 : int(valueAsInteger(rec.value(fOper)));
            op.OperVid = int(valueAsInteger(rec.value(fVid)));
            op.is_Mirr = valueAsInteger(rec.value(fMirr)) != 0;
            setRowOper(row, op);
            // Amounts in the amount look; the number and names as they are.
            g.setCell(row, 1, rec.asString(u"OperNum"));
            g.setCell(row, 2, rec.asString(u"CAName"));
            // The sum in the accounting currency has one column for both sides: the income figure
            // is taken unless it is null, then the expense one. With income null and expense 150
            // the cell shows 150.
            const QVariant sys = isNullish(rec.value(u"SummSysCurABS_K")) ? rec.value(u"SummSysCurABS_D")
                                                                          : rec.value(u"SummSysCurABS_K");
            g.setCell(row, 3, FormatSum(sys));
            g.setCell(row, 4, FormatSum(rec.value(u"OperSummABS_D")));
            g.setCell(row, 5, rec.asString(u"CurrencyOperShortName_D"));
            g.setCell(row, 6, FormatSum(rec.value(u"TotalRez")), 5);
            g.setCell(row, 7, FormatSum(rec.value(u"OperSummABS_K")));
            g.setCell(row, 8, rec.asString(u"CurrencyOperShortName_K"));
        }
    }
    // Sizing follows the filling because it depends on the cell texts. Column 0 is narrowed
    // afterwards, or the automatic width would replace the 8, and row heights come last, once the
    // widths are settled.
    g.autoSizeColumns(10);
    g.setColumnWidth(0, 8);
    g.autoSizeRows();
    aProp->setEnabled(records > 0);
    refreshSum();
}

void TAccCard_Adv::Refresh()
{
    if (fObjList1->GetObjCount() == 0) {
        // The focus goes to the list so that the user can choose at once after closing the
        // message. Returning here leaves the grid and the dataset as they were.
        fObjList1->focusList();
        DialogService::ask({QMessageBox::Question, QStringLiteral("Выберите счет"),
                               QStringLiteral("Не выбран ни один счет"), QMessageBox::Ok, QMessageBox::Ok},
            this);
        return;
    }
    TParamBlnc f;
    // A blank record is enough, since LoadData takes period, accounts, groups and business from
    // the form.
    InitParamBlnc(f);
    LoadData(f);
}

QString TAccCard_Adv::printTitle() const
{
    // Both parts are set by BuildGrid from the first record: "Касса" and "USD" give "Касса (валюта
    // USD)".
    return CAName + QStringLiteral(" (валюта ") + NAMEMain + QLatin1Char(')');
}

void ShowAccCard_Adv(const TParamBlnc& filter)
{
    TReportWindow::Open<TAccCard_Adv>(Right::AccountCard, filter);
}

} // namespace qrt::client
