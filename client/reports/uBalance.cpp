/*
 * Shows the settlements with one counterparty, expense and income side by side, optionally
 * grouped, and exports a shorter five-column version for the client. LoadData finds the
 * counterparty and calls the base's readCard; prepareCard supplies the parameters, and
 * firstRowRead puts the name and currency into the window. CheckBox1 decides both the detail asked
 * of the server and the grouping. ExportForClient works from the grid's cells, not from the
 * dataset, so its column numbers must agree with balanceLayout.
 */
#include "uBalance.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "ExcelTemplate.h"
#include "RegistrySettings.h"
#include "ReportGridTools.h"
#include "Rights.h"
#include "UserError.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"
#include "uBalance_v2.h"
#include "uDM.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

SideCardLayout balanceLayout()
{
    SideCardLayout l;
    l.columns = 17;
    l.fixedRows = 3;
    // Entries are row, column, rows spanned, columns spanned and text, over three header rows.
    // Expense covers columns 3 to 9, balance is 10, information 11 and income 12 to 16. Income has
    // a single equivalent column, so that caption spans two rows instead of having captions
    // beneath it.
    l.header = {{0, 0, 3, 1, u""}, {0, 1, 3, 1, u"Тип"}, {0, 2, 3, 1, u"Номер"}, {0, 3, 1, 7, u"Расход"},
        {1, 3, 1, 2, u"Операция"}, {1, 5, 1, 2, u"Зачтено"}, {1, 7, 1, 3, u"Эквивалент"}, {2, 3, 1, 1, u"Сумма"},
        {2, 4, 1, 1, u"Валюта"}, {2, 5, 1, 1, u"Сумма"}, {2, 6, 1, 1, u"Валюта"}, {2, 7, 1, 1, u"Сумма"},
        {2, 8, 1, 1, u"Себестоимость"}, {2, 9, 1, 1, u"Прибыль"}, {0, 10, 3, 1, u"Баланс"},
        {0, 11, 3, 1, u"Доп. информация"}, {0, 12, 1, 5, u"Приход"}, {1, 12, 1, 2, u"Операция"},
        {1, 14, 1, 2, u"Зачтено"}, {1, 16, 2, 1, u"Эквивалент"}, {2, 12, 1, 1, u"Сумма"}, {2, 13, 1, 1, u"Валюта"},
        {2, 14, 1, 1, u"Сумма"}, {2, 15, 1, 1, u"Валюта"}};
    // The column numbers here are repeated as plain numbers in ExportForClient; moving a column
    // means changing both places.
    l.cells = {{2, "OperNum", 0, nullptr}, {3, "OperSummABS_D", 0, nullptr}, {4, "CurrencyOperShortName_D", 0, nullptr},
        {5, "SummSysCurABS_D", 0, nullptr}, {6, "CurrencyShortName_D", 0, "SummSysCurABS_D"},
        {7, "OperSummSysCurABS_D", 0, nullptr}, {8, "OperSum_InvCur_D", 0, nullptr}, {9, "DeltaInv_D", 0, nullptr},
        {10, "TotalRez", 5, nullptr}, {11, "Docz", 0, nullptr}, {12, "OperSummABS_K", 0, nullptr},
        {13, "CurrencyOperShortName_K", 0, nullptr}, {14, "SummSysCurABS_K", 0, nullptr},
        {15, "CurrencyShortName_K", 0, "SummSysCurABS_K"}, {16, "OperSummSysCurABS_K", 0, nullptr}};
    l.docItems = {{QStringLiteral("Осн. платежа/накладная"), 1}, {QStringLiteral("Пл. поручение/Счет фактура"), 2},
        {QStringLiteral("Договор"), 3}, {QStringLiteral("Комментарий"), 4}, {QStringLiteral("Представитель"), 5},
        {QStringLiteral("Свой объект"), 6}};
    l.rateRunTakesNext = true;
    return l;
}

QString balanceComponentKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("Balance");
}

} // namespace

TBalance::TBalance()
    : TSideCard(QStringLiteral("TBalance"), QStringLiteral("Расчет с контрагентом"), QStringLiteral("Контрагент:"),
        balanceLayout())
{
    setObjectName(QStringLiteral("Balance"));
    cdsCard.setProviderName(QStringLiteral("dsBalanceBy"));
    aExportSmp = ToolBar1->addAction(QStringLiteral("Экспорт для клиента"));
    aExportSmp->setObjectName(QStringLiteral("aExportSmp"));
    connect(aExportSmp, &QAction::triggered, this, [this] { ActionGuard::run([this] { ExportForClient(); }); });
    aExpAll = new QAction(QStringLiteral("Открыть все"), this);
    aClpsAll = new QAction(QStringLiteral("Закрыть все"), this);
    connect(aExpAll, &QAction::triggered, this, [this] { AdvStringGrid1->expandAll(); });
    connect(aClpsAll, &QAction::triggered, this, [this] { AdvStringGrid1->collapseAll(); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aExpAll);
    PopupMenu1->addAction(aClpsAll);

    CheckBox1 = new QCheckBox(QStringLiteral("По группам"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The saved state is restored before the toggled signal is connected, so follow is called once
    // by hand below to bring the two actions into line. With nothing saved the box stays unchecked
    // and both actions are disabled.
    const QVariant grp = LoadRegValue(balanceComponentKey(), QStringLiteral("Grp"));
    if (!isNullish(grp))
        CheckBox1->setChecked(grp.toLongLong() != 0);
    const auto follow = [this] {
        aExpAll->setEnabled(CheckBox1->isChecked());
        aClpsAll->setEnabled(CheckBox1->isChecked());
    };
    connect(CheckBox1, &QCheckBox::toggled, this, follow);
    follow();
    lbCrn = new QLabel(this);
    lbCrn->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->addWidget(CheckBox1);
    row->addStretch();
    row->addWidget(lbCrn);
    mainLayout()->addLayout(row);
    finishLayout();
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { PickCounterparty(); }); });
}

TBalance::~TBalance()
{
    SaveRegValue(QVariant(qint64(CheckBox1->isChecked() ? 1 : 0)), balanceComponentKey(), QStringLiteral("Grp"));
    // The value stored under IDBsn2 is the counterparty's id, taken from the filter.
    SaveRegValue(m_filter.id_ContrAgent, balanceComponentKey(), QStringLiteral("IDBsn2"));
}

void TBalance::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    // The counterparty is sought in order: the one in the filter, then the user's single one if
    // the switch allows it, and last the one belonging to the representative in id_Repr. Each step
    // runs only while the id is still null.
    if (Switches().ReadOneObj && isNullish(f.id_ContrAgent)) {
        QVariant name, id, bsnName, bsn;
        if (DM().GetUserSingleCA(name, id, bsnName, bsn)) {
            f.id_ContrAgent = id;
            edObjName->setText(name.toString());
        }
    }
    if (isNullish(f.id_ContrAgent))
        f.id_ContrAgent = CounterpartyOfRepr(f.id_Repr);
    readCard(f);
}

bool TBalance::prepareCard(TParamBlnc& f)
{
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(u"@id_ContrAgent", isNullish(f.id_ContrAgent) ? nullValue() : f.id_ContrAgent);
    // The same check box answers groupsByNumber, so the rows requested and the way they are
    // grouped follow one setting.
    cdsCard.setParamIfExists(u"@Det", CheckBox1->isChecked());
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    cdsCard.setParamIfExists(u"@DOC", docValue());
    // Without a counterparty the parameter is an explicit null and the result is false, which
    // means there is nothing to read.
    return !isNullish(f.id_ContrAgent);
}

bool TBalance::groupsByNumber() const
{
    return CheckBox1->isChecked();
}

void TBalance::firstRowRead()
{
    setWindowTitle(QStringLiteral("Расчет с контрагентом - ") + CAName);
    // The box keeps its earlier text when the record has no name, while the window title and the
    // currency label are rewritten in either case.
    if (!CAName.isEmpty())
        edObjName->setText(CAName);
    lbCrn->setText(QStringLiteral("Валюта: ") + NAMEMain);
}

void TBalance::PickCounterparty()
{
    TSelectedObj sel;
    sel.ObjType = ObjContrAgent;
    sel.ObjID = m_filter.id_ContrAgent;
    // Leaving the dialog without a choice changes nothing. After a choice the filter is started
    // afresh with the form's period and the new id only, and the figures wait for the next
    // refresh.
    if (!ChooseCounterparty(this, sel))
        return;
    edObjName->setText(sel.ObjName);
    TParamBlnc f;
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_ContrAgent = sel.ObjID;
    m_filter = f;
    LoadBusinessLists(sel.id_business);
}

QString TBalance::ExportForClient()
{
    const TReportGrid& g = *AdvStringGrid1;
    const QString title = printTitle();
    // Stands before the try block, so a failure here is reported as it is and not wrapped in the
    // export error below.
    RequireExcel();
    WaitCursor wait;
    try {
        XlsxNewBook book;
        const bool titled = !title.trimmed().isEmpty();
        // With a title, row 1 holds it, row 2 stays blank and the two header rows are 3 and 4.
        // Without one the header starts in row 1.
        const int r0 = titled ? 3 : 1;
        const auto centred = [](XlsxCellStyle& s) {
            s.border = true;
            s.hAlign = XlsxCellStyle::HCenter;
            s.vAlign = XlsxCellStyle::VCenter;
        };
        book.setText(r0, 1, QStringLiteral("Расход"));
        book.merge({r0, 1, r0, 2});
        book.setText(r0, 3, QStringLiteral("Баланс"));
        book.merge({r0, 3, r0 + 1, 3});
        book.setText(r0, 4, QStringLiteral("Приход"));
        book.merge({r0, 4, r0, 5});
        book.styleRange({r0, 1, r0 + 1, 5}, centred);
        book.setText(r0 + 1, 1, QStringLiteral("Сумма"));
        book.setText(r0 + 1, 2, QStringLiteral("Валюта"));
        book.setText(r0 + 1, 4, QStringLiteral("Сумма"));
        book.setText(r0 + 1, 5, QStringLiteral("Валюта"));
        // Carriage returns in cell texts become spaces, so they do not end up in the workbook or
        // disturb the conversion to a value.
        const auto clean = [](QString t) { return t.replace(QLatin1Char('\r'), QLatin1Char(' ')); };
        const auto value
            = [&](int r, int c) { return GridCellToExcelValue(clean(g.cellText(r, c)), QStringLiteral("0.##")); };
        for (int r = g.fixedRows(); r < g.rowCount(); ++r) {
            // The first data row follows the two header rows. With a title and three fixed grid
            // rows, grid row 3 goes to 3 + 0 + 2 = 5; without a title it goes to 3.
            const int row = r0 + (r - g.fixedRows()) + 2;
            // A row merged across the grid has one text instead of figures, so it becomes one
            // merged cell over all five columns. Its height is copied only if it differs from the
            // default.
            if (g.inHorizontalMerge(r, 2)) {
                book.merge({row, 1, row, 5});
                book.setText(row, 1, clean(g.displayText(r, 2)));
                book.styleRange({row, 1, row, 5}, centred);
                if (g.gridRowHeight(r) != g.defaultRowHeight())
                    book.setRowHeight(row, g.gridRowHeight(r));
                continue;
            }
            // The client sees one sum and currency per side. If column 6 has a credited currency,
            // the credited pair 5 and 6 is written; otherwise the operation's own pair 3 and 4.
            const bool credited = !g.cellText(r, 6).isEmpty();
            book.setValue(row, 1, value(r, credited ? 5 : 3));
            book.setValue(row, 2, value(r, credited ? 6 : 4));
            book.setValue(row, 3, value(r, 10));
            // The income side follows the same rule: text in column 15 selects 14 and 15, an empty
            // cell selects 12 and 13.
            const bool creditedIn = !g.cellText(r, 15).isEmpty();
            book.setValue(row, 4, value(r, creditedIn ? 14 : 12));
            book.setValue(row, 5, value(r, creditedIn ? 15 : 13));
            book.styleRange({row, 1, row, 5}, [](XlsxCellStyle& s) { s.border = true; });
            // Columns 1, 3 and 4 hold the sums. The number format goes only to cells that became a
            // Double, so texts and empty cells keep their plain look.
            for (int c : {1, 3, 4})
                if (valueKind(book.value(row, c)) == ValueKind::Double)
                    book.style(row, c).numFormat = QStringLiteral("#,##0.00");
        }
        // Fitted before the title is written, so a long title in cell 1, 1 does not widen the
        // first column.
        book.autoFitColumns(100);
        if (titled) {
            book.setText(1, 1, title);
            book.style(1, 1).bold = true;
            book.style(1, 1).fontSize = 14;
        }
        // The file is named after the title, or "Экспорт" when there is none.
        const QString path = NewWorkbookPath(titled ? title.trimmed() : QStringLiteral("Экспорт"));
        book.save(path);
        OpenWorkbookForUser(path);
        return path;
    } catch (const SilentAbort&) {
        // Passed on unchanged and caught ahead of the general handler, so a silent abort does not
        // turn into an export error message.
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions reach the user as one export error, with the original text on
        // the second line.
        throw UserError(QStringLiteral("Произошла ошибка при выгрузке данных в Excel") + QLatin1Char('\n')
            + ActionGuard::errorText(e));
    }
}

void ShowBalance(const TParamBlnc& filter)
{
    TReportWindow::Open<TBalance>(Right::SettlementCard, filter);
}

} // namespace qrt::client
