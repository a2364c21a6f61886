/*
 * Reads the rates of one currency over a period, pivots them into a table of dates by businesses,
 * and sends that table to the screen, the printer or a workbook. LoadRates is the single reading
 * path: it refills the currency list, queries the history, lets FillGrid build the table and
 * records the choice in m_shown. Preview, print and export first call RequireRates, which compares
 * m_shown with the current controls, and then work from the table's cells and not from the data
 * set.
 */
#include "uRateHist.h"

#include "ActionGuard.h"
#include "ExcelTemplate.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "ValueFormats.h"
#include "XlsxDesktop.h"
#include "XlsxWriter.h"
#include "uDM.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

namespace {

const QString kRegKey = QString::fromLatin1(kRegRoot) + QStringLiteral("RateHist");
// Used for the text in the table and for the number format in the workbook, so both show four
// decimals.
const QString kRateFormat = QStringLiteral("0.0000");

QDateEdit* dateEdit(QWidget* parent, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

// Left alignment is the default for headings and dates; FillGrid changes it to right for the rate
// cells.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return item;
}

} // namespace

TRateHist::TRateHist()
{
    setObjectName(QStringLiteral("RateHist"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("История изменения курсов"));
    resize(800, 500);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    aSetup = bar->addAction(QStringLiteral("Установки"));
    aSetup->setVisible(false);
    aPreview = bar->addAction(QStringLiteral("Просмотр"), this, [this] { ActionGuard::run([this] { preview(); }); });
    aPrint = bar->addAction(QStringLiteral("Печать"), this, [this] { ActionGuard::run([this] { print(); }); });
    aExport
        = bar->addAction(QStringLiteral("В Excel"), this, [this] { ActionGuard::run([this] { exportToExcel(); }); });
    aExport->setObjectName(QStringLiteral("aExport"));
    layout->addWidget(bar);

    auto* top = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    dtFrom = dateEdit(this, today.addDays(-7));
    dtTo = dateEdit(this, today);
    BitBtn2 = new QPushButton(QStringLiteral("..."), this);
    lcCrn = new QComboBox(this);
    lcCrn->setMinimumWidth(200);
    lbCrn = new QLabel(this);
    top->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("Дата по"), this));
    top->addWidget(dtTo);
    top->addWidget(BitBtn2);
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Валюта"), this));
    top->addWidget(lcCrn);
    top->addWidget(lbCrn);
    top->addStretch();
    layout->addLayout(top);

    AdvStringGrid1 = new QTableWidget(2, 2, this);
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setAlternatingRowColors(true);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setWordWrap(true);
    layout->addWidget(AdvStringGrid1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { LoadRates(); }); });
    // Choosing a currency reads its rates at once.
    connect(lcCrn, &QComboBox::currentIndexChanged, this, [this] { ActionGuard::run([this] { LoadRates(); }); });

    cdsCrnNames.setSource(ServerProviders());
    cdsCrnNames.setProviderName(QStringLiteral("dsCrnNames"));
    cdsRateHist.setSource(ServerProviders());
    cdsRateHist.setProviderName(QStringLiteral("dsRateHist"));
    // A missing or empty stored value leaves m_storedCurrency invalid, and the window then opens
    // with no currency chosen.
    const QVariant stored = LoadRegValue(kRegKey, QStringLiteral("OldCrnId"));
    if (!isNullish(stored) && !valueAsString(stored).isEmpty())
        m_storedCurrency = valueAsInteger(stored);
}

TRateHist::~TRateHist()
{
    const QVariant id = lcCrn->currentData();
    SaveRegValue(
        isNullish(id) ? QVariant() : QVariant(QString::number(id.toInt())), kRegKey, QStringLiteral("OldCrnId"));
}

void TRateHist::fillCurrencies()
{
    // A selection in the box wins over the stored currency, which counts just while nothing is
    // selected, as on the first reading.
    const QVariant chosen = lcCrn->currentIndex() >= 0 ? lcCrn->currentData() : m_storedCurrency;
    cdsCrnNames.close();
    cdsCrnNames.setParamIfExists(u"@FastAccess", nullValue());
    cdsCrnNames.setParamIfExists(u"@AvForPay", nullValue());
    cdsCrnNames.open();
    // Clearing and refilling the box would emit currentIndexChanged, whose handler calls LoadRates
    // and so would come back into this method.
    const QSignalBlocker block(lcCrn);
    lcCrn->clear();
    for (int r = 0; r < cdsCrnNames.recordCount(); ++r) {
        const RecordRef rec = cdsCrnNames.recordAt(r);
        lcCrn->addItem(rec.asString(u"Name"), int(rec.asInteger(u"id_Currency")));
    }
    // findData gives -1 when the list no longer holds the id, which leaves the box without a
    // selection.
    lcCrn->setCurrentIndex(isNullish(chosen) ? -1 : lcCrn->findData(chosen.toInt()));
}

void TRateHist::LoadRates()
{
    WaitCursor wait;
    setEnabled(false);
    // The destructor of this local object enables the window again on every way out, including the
    // early return without a currency and an exception from the server.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enableAgain{this};
    // Must run before the currency is read below, since it rebuilds the box and may change or drop
    // the selection.
    fillCurrencies();
    cdsRateHist.close();
    cdsRateHist.setParamIfExists(u"@DateFrom", QDateTime(dtFrom->date(), QTime(0, 0)));
    // The upper bound is midnight after the last day, so the whole of that day lies within the
    // period: 1 to 7 March is sent as 1 March 00:00 and 8 March 00:00.
    cdsRateHist.setParamIfExists(u"@DateTo", QDateTime(dtTo->date().addDays(1), QTime(0, 0)));
    const QVariant currency = lcCrn->currentIndex() >= 0 ? lcCrn->currentData() : QVariant();
    cdsRateHist.setParamIfExists(u"@Id_Currency", isNullish(currency) ? nullValue() : currency);
    cdsRateHist.setParamIfExists(u"@Id_business", nullValue());
    // Cleared before the query and set again after FillGrid. If reading fails in between, the key
    // stays empty and the next RequireRates reads again instead of accepting an old or half-built
    // table.
    m_shown = {};
    // Without a currency the history is not queried; the table shrinks to an empty two by two.
    if (isNullish(currency)) {
        AdvStringGrid1->clearContents();
        AdvStringGrid1->setRowCount(2);
        AdvStringGrid1->setColumnCount(2);
        return;
    }
    cdsRateHist.open();
    FillGrid(cdsRateHist);
    m_shown = shownChoice();
}

QString TRateHist::shownChoice() const
{
    const QVariant currency = lcCrn->currentIndex() >= 0 ? lcCrn->currentData() : QVariant();
    if (isNullish(currency))
        return {};
    // Currency 3 gives "3|" followed by the two ISO dates with a bar between them, so a change of
    // the currency or of either date makes a different key.
    return QStringLiteral("%1|%2|%3")
        .arg(currency.toInt())
        .arg(dtFrom->date().toString(Qt::ISODate), dtTo->date().toString(Qt::ISODate));
}

void TRateHist::RequireRates()
{
    if (lcCrn->currentIndex() < 0)
        throw UserError(QStringLiteral("Не выбрана валюта"));
    // Changing a date does not read by itself, so the table can lag behind the date fields. The
    // comparison catches this and keeps a printout from carrying rates of another period.
    if (m_shown != shownChoice())
        LoadRates();
}

// Works in two passes: the rows are first gathered by date and business, then the table is sized
// and written. The size cannot be known earlier, because it depends on how many different dates
// and businesses occur.
void TRateHist::FillGrid(ClientDataSet& history)
{
    QTableWidget* g = AdvStringGrid1;
    g->clear();
    QList<int> businesses;
    QStringList names;
    QMap<QDate, QHash<int, QVariant>> byDate; // date -> business -> rate
    // The field positions are looked up once before the loop; requireField is meant for fields the
    // table cannot do without.
    const int bsnField = history.requireField(u"Id_business");
    const int nameField = history.requireField(u"BsnName");
    const int dateField = history.requireField(u"DateAssign");
    const int rateField = history.requireField(u"RealRate");
    for (int r = 0; r < history.recordCount(); ++r) {
        const int bsn = int(valueAsInteger(history.valueAt(r, bsnField)));
        // The first row of a business fixes both its column position and its heading. names and
        // businesses grow together, so one index serves both.
        if (!businesses.contains(bsn)) {
            businesses.append(bsn);
            names.append(valueAsString(history.valueAt(r, nameField)));
        }
        // The time of day is dropped from the key. Two rates of one business at 09:00 and 15:00
        // share a cell, and the row that comes later in the data set wins, so the result relies on
        // the row order.
        byDate[history.valueAt(r, dateField).toDateTime().date()][bsn] = history.valueAt(r, rateField);
    }
    // Three dates and two businesses give 4 rows and 4 columns: a heading row plus the dates, and
    // a narrow empty column 0, the date column and the businesses from column 2. With no dates a
    // blank row still follows the heading.
    g->setRowCount(std::max(2, int(byDate.size()) + 1));
    g->setColumnCount(2 + int(businesses.size()));
    g->setColumnWidth(0, 8);
    g->verticalHeader()->setDefaultSectionSize(21);
    g->setItem(0, 1, cell(QStringLiteral("Дата")));
    for (int c = 0; c < businesses.size(); ++c)
        g->setItem(0, 2 + c, cell(names[c]));
    int row = 1;
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it, ++row) {
        g->setItem(row, 1, cell(it.key().toString(QStringLiteral("dd.MM.yyyy"))));
        for (int c = 0; c < businesses.size(); ++c) {
            // A business without a rate on this date yields an invalid value here, which becomes
            // an empty cell and not a zero.
            const QVariant rate = it.value().value(businesses[c]);
            auto* item = cell(isNullish(rate) ? QString() : formatNumber(kRateFormat, valueAsFloat(rate)));
            item->setTextAlignment(Qt::AlignVCenter | Qt::AlignRight);
            // The unrounded number travels with the cell. exportToExcel relies on its presence to
            // tell rates from headings and dates.
            if (!isNullish(rate))
                item->setData(Qt::UserRole, valueAsFloat(rate));
            g->setItem(row, 2 + c, item);
        }
    }
    QFont bold = g->font();
    bold.setBold(true);
    for (int c = 1; c < g->columnCount(); ++c)
        if (QTableWidgetItem* item = g->item(0, c))
            item->setFont(bold);
    g->resizeColumnsToContents();
    // resizeColumnsToContents has just resized column 0 too, so its narrow width is set again.
    g->setColumnWidth(0, 8);
}

QString TRateHist::currencyName() const
{
    return lcCrn->currentText();
}

// Draws in device pixels and takes its measures from the printer's resolution, so the same code
// serves the preview and paper. The caller supplies a painter already active on that printer.
void TRateHist::paintTable(QPainter& p, QPrinter& printer) const
{
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double dpi = printer.resolution();
    // Converts millimetres to pixels: at 600 dpi, 20 mm is 20 * 600 / 25.4, about 472 pixels.
    const auto mm = [dpi](double v) { return v * dpi / 25.4; };
    QFont font = p.font();
    font.setPointSize(9);
    p.setFont(font);
    const double line = QFontMetricsF(font, &printer).height() * 1.4;
    p.drawText(QRectF(0, 0, page.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        FormatDateTime(QDateTime::currentDateTime()));
    QFont head = font;
    head.setPointSize(12);
    head.setBold(true);
    p.setFont(head);
    const double headLine = QFontMetricsF(head, &printer).height() * 1.4;
    p.drawText(QRectF(0, 0, page.width(), headLine), Qt::AlignHCenter | Qt::AlignVCenter, currencyName());
    p.setFont(font);

    const QTableWidget* g = AdvStringGrid1;
    const int cols = g->columnCount();
    QList<double> widths;
    double total = 0;
    const QFontMetricsF fm(font, &printer);
    for (int c = 1; c < cols; ++c) {
        // A column is at least 20 mm wide, or its widest text plus 3 mm, which leaves room for the
        // 1 mm inset on each side when the text is drawn.
        double w = mm(20);
        for (int r = 0; r < g->rowCount(); ++r)
            if (const QTableWidgetItem* item = g->item(r, c))
                w = std::max(w, fm.horizontalAdvance(item->text()) + mm(3));
        widths << w;
        total += w;
    }
    // Columns are narrowed in proportion when they exceed the page but never stretched. A total of
    // 3000 pixels on a page of 2400 gives 0.8; the font size stays as it is.
    const double scale = total > page.width() ? page.width() / total : 1.0;
    double y = headLine + mm(3);
    for (int r = 0; r < g->rowCount(); ++r) {
        // The break comes before a row that would cross the bottom edge, so no row is split. Later
        // pages start at the very top, without the title or the heading row.
        if (y + line > page.height()) {
            printer.newPage();
            y = 0;
        }
        double x = 0;
        for (int c = 1; c < cols; ++c) {
            // widths starts with table column 1, because column 0 is not printed; hence the index
            // c - 1.
            const QRectF box(x, y, widths[c - 1] * scale, line);
            p.drawRect(box);
            if (const QTableWidgetItem* item = g->item(r, c)) {
                QFont f = font;
                f.setBold(r == 0);
                p.setFont(f);
                p.drawText(box.adjusted(mm(1), 0, -mm(1), 0), int(item->textAlignment()), item->text());
            }
            x += box.width();
        }
        y += line;
    }
}

void TRateHist::preview()
{
    RequireRates();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    // The dialog may ask for painting repeatedly, for instance after a change of page setup, so
    // each request gets a new painter on the printer it passes in.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pr) {
        QPainter painter(pr);
        paintTable(painter, *pr);
    });
    dlg.exec();
}

void TRateHist::print()
{
    RequireRates();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dlg(&printer, this);
    // Cancelling leaves before a painter exists, so no print job is started.
    if (dlg.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    paintTable(painter, printer);
}

void TRateHist::exportToExcel()
{
    RequireRates();
    RequireExcel();
    WaitCursor wait;
    XlsxNewBook book;
    const QString title = currencyName();
    // With a title the table begins in row 3, below the title and a blank row; without one it
    // begins in row 1.
    const int first = title.trimmed().isEmpty() ? 1 : 3;
    if (first == 3) {
        book.setText(1, 1, title);
        book.style(1, 1).bold = true;
        book.style(1, 1).fontSize = 14;
    }
    const QTableWidget* g = AdvStringGrid1;
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 1; c < g->columnCount(); ++c) {
            // Sheet columns count from 1 and table column 0 is skipped, so column numbers agree.
            // With a title, table row 2 lands in sheet row 5.
            const QTableWidgetItem* item = g->item(r, c);
            if (!item || item->text().isEmpty())
                continue;
            const QVariant rate = item->data(Qt::UserRole);
            // Rates are written as numbers with a format, so the workbook can calculate with them;
            // headings and dates go in as text.
            if (rate.isValid()) {
                book.setNumber(first + r, c, rate.toDouble());
                book.style(first + r, c).numFormat = kRateFormat;
            } else {
                book.setText(first + r, c, item->text());
            }
        }
    book.styleRange({first, 1, first, g->columnCount()}, [](XlsxCellStyle& s) { s.bold = true; });
    book.autoFitColumns(100);
    const QString path = NewWorkbookPath(title.isEmpty() ? QStringLiteral("История изменения курсов") : title);
    book.save(path);
    OpenWorkbookForUser(path);
}

TRateHist* ShowRateHist()
{
    if (TDM* dm = TDM::instance())
        dm->CheckRight(Right::Reports);
    // The window is shown and painted before the reading, so the user sees it while the server
    // answers.
    auto* window = new TRateHist;
    window->show();
    window->repaint();
    try {
        window->LoadRates();
    } catch (const std::exception&) {
        delete window;
        return nullptr;
    }
    return window;
}

} // namespace qrt::client
