/*
 * Turns a saved register page into operations on the server in two stages with a user's
 * confirmation between them. Parsing decodes the bytes, walks the lines with a cell counter,
 * gathers finished rows in a plain list and copies them to the row set at the end, so an
 * unreadable date or sum leaves that set empty. importClick() then checks the choice of business
 * and file, parses, shows the count, asks, and sends the rows one by one inside a server
 * transaction. The window's row set is shared by the grid and the import loop, and the parser
 * relies on the field order that CreateImpexRows() lays down.
 */
#include "uOperImpImpex.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ImportFormParts.h"
#include "ListFrame.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kImpexStart = QStringLiteral("TD CLASS=R1C0");
const QString kImpexNowrap = QStringLiteral("nowrap\">");
const QString kImpexSpan = QStringLiteral("<SPAN>");
const QString kImpexSpanEnd = QStringLiteral("</SPAN>");

// Named character references a register page uses; the rest stay as written.
const QHash<QString, QString>& impexEntities()
{
    // Keys are lower case because the lookup lower-cases the name first, so "&NBSP;" and "&nbsp;"
    // give the same blank.
    static const QHash<QString, QString> names{{QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("amp"), QStringLiteral("&")}, {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")}, {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("nbsp"), QStringLiteral(" ")}, {QStringLiteral("laquo"), QStringLiteral("«")},
        {QStringLiteral("raquo"), QStringLiteral("»")}, {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("mdash"), QStringLiteral("—")}, {QStringLiteral("numero"), QStringLiteral("№")},
        {QStringLiteral("hellip"), QStringLiteral("…")}};
    return names;
}

// Works in one pass and never rescans what it has decoded: in "&amp;lt;" the match "&amp;" becomes
// "&", then "lt;" is copied as it stands, giving "&lt;" and not "<".
QString decodeImpexEntities(const QString& text)
{
    // The closing semicolon is required, so a bare "&" in a name is left alone. The digit limits
    // (at most 9999999 or FFFFFF) keep a code within a uint; the Unicode range is checked
    // separately below.
    static const QRegularExpression ref(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString out;
    qsizetype from = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        QString decoded;
        if (name.startsWith(u'#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and codes beyond Unicode leave the result null, which keeps
            // the reference as written. A valid one is converted: "&#1057;" is code 1057 and
            // becomes the Cyrillic capital "С".
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                // The numeric form of the no-break space becomes an ordinary blank, just as the
                // named form does in the table.
                const char32_t c = code == 0xA0 ? U' ' : char32_t(code);
                decoded = QString::fromUcs4(&c, 1);
            }
        } else {
            decoded = impexEntities().value(name.toLower());
        }
        // Null, not empty, marks a reference that could not be decoded; an unknown name gets it
        // from the hash's default value.
        out += decoded.isNull() ? m.captured(0) : decoded;
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QDateTime readImpexDate(const QString& text, int row)
{
    // Accepts slashes for dots and drops a time after the date: "31/12/2004 10:15" is reduced to
    // "31.12.2004" before the formats are tried.
    const QString s = text.trimmed().replace(u'/', u'.').section(u' ', 0, 0);
    // Four-digit years are tried before two-digit ones, and the first format that gives a valid
    // date wins.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "d.M.yy"}) {
        QDate d = QDate::fromString(s, QString::fromLatin1(format));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19yy, so years below 50 are moved on a century:
            // "05.03.04" is read as 1904 and becomes 2004, while "05.03.75" stays 1975.
            if (d.year() < 1950)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    throw UserError(QStringLiteral("Строка %1: \"%2\" не является датой").arg(row).arg(text.trimmed()));
}

Decimal readImpexSum(const QString& text, int row)
{
    // Brought to two decimals to match the scale of the Summ field, which also means that the
    // units compared and negated later are hundredths.
    if (const auto v = ReadImportNumber(text))
        return v->rescaled(2);
    throw UserError(QStringLiteral("Строка %1: \"%2\" не является суммой").arg(row).arg(text.trimmed()));
}

// A sum not read yet counts as zero, so the parser can ask one question for "no amount so far".
bool isZero(const QVariant& v)
{
    return isNullish(v) || v.value<Decimal>().units() == 0;
}

} // namespace

QString ExtractImpexCellText(const QString& line)
{
    // The nowrap marker is looked for first because such a cell may carry attributes in its tag
    // and so lack a plain "<SPAN>". From `<SPAN STYLE="white-space:nowrap">1200.00</SPAN>` the
    // result is "1200.00".
    qsizetype start = line.indexOf(kImpexNowrap);
    if (start >= 0) {
        start += kImpexNowrap.size();
    } else {
        start = line.indexOf(kImpexSpan);
        if (start < 0)
            return {};
        start += kImpexSpan.size();
    }
    // The search starts behind the opening marker, so an end tag that stands earlier on the line
    // is not taken for this cell's.
    const qsizetype end = line.indexOf(kImpexSpanEnd, start);
    if (end < 0)
        return {};
    static const QRegularExpression breaks(
        QStringLiteral("&nbsp;|<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    QString text = line.mid(start, end - start);
    // Breaks are replaced before the references are decoded; the other way round, a "&lt;br&gt;"
    // meant as text would turn into a tag and be lost.
    text.replace(breaks, QStringLiteral(" "));
    return decodeImpexEntities(text);
}

void CreateImpexRows(ClientDataSet& rows)
{
    // An active set is only emptied, so its fields stay in place under the grid bound to it, and
    // the function can serve as a reset before each parse.
    if (rows.isActive()) {
        rows.emptyDataSet();
        return;
    }
    // The order is a contract: ParseImpexText() stores values by field number, from OperDate at 0
    // to OperNum2 at 7. Inserting or moving a field here means changing the cell numbers' mapping
    // there.
    rows.createDataSet(
        {{QStringLiteral("OperDate"), FieldType::DateTime}, {QStringLiteral("Summ"), FieldType::Bcd, 19, 2},
            {QStringLiteral("Narr"), FieldType::String, 1000}, {QStringLiteral("ReprName"), FieldType::String, 255},
            {QStringLiteral("OperType"), FieldType::String, 255}, {QStringLiteral("OperNum"), FieldType::String, 255},
            {QStringLiteral("Acc"), FieldType::String, 255}, {QStringLiteral("OperNum2"), FieldType::String, 255}});
}

void ParseImpexText(const QByteArray& page, ClientDataSet& rows)
{
    CreateImpexRows(rows);
    // A sequence cut off by the end of the text is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(page);
    // The decoder's state is asked after the conversion to QString has run. A cleared text holds
    // no start marker, so the loop below passes over it and the result is no rows.
    if (utf8.hasError())
        text.clear();
    const QStringList lines = text.split(u'\n');

    // One row while it is read; posted when the next begins or the page ends.
    struct Row {
        // The index is the field number in the row set, not the cell number in the page.
        QVariant values[8];
        bool read = false;
    };
    QList<Row> read;
    Row row;
    bool started = false;
    int cell = 0;
    // Closes the row in progress and starts a blank one. A row from which nothing was read, such
    // as the one holding just the first cell, is dropped here.
    const auto finish = [&] {
        if (row.read)
            read << row;
        row = Row();
    };
    const int total = int(lines.size());
    for (int i = 0; i < total; ++i) {
        if (i % 500 == 0)
            ShowProgress(nullptr, i, total, QStringLiteral("Проверка данных"));
        const QString& line = lines[i];
        // The marker's own line goes on through the loop, so its "<TD" makes it cell 1. The cells
        // after it therefore number from 2, the same as in later rows, which begin from 0 at their
        // "<TR".
        if (!started && line.contains(kImpexStart))
            started = true;
        if (!started)
            continue;
        // A line adds at most one to the counter, however many "<TD" it holds. Lines without the
        // tag belong to the cell opened before them.
        if (line.contains(u"<TD"))
            ++cell;
        if (line.contains(u"<TR")) {
            cell = 0;
            finish();
        }
        // A line without a cell's text (the row's closing tags) keeps what its cell read.
        if (cell <= 1 || !line.contains(kImpexSpanEnd))
            continue;
        // Counts the rows kept so far, not the lines or rows of the page: after two finished rows
        // an unreadable date is reported as row 3.
        const int rowNo = int(read.size()) + 1;
        const QString value = ExtractImpexCellText(line);
        switch (cell) {
        case 2:
            row.values[0] = readImpexDate(value, rowNo);
            break;
        case 3:
            // Income comes first and a non-zero amount is not overwritten. With income 0 and
            // expense 150 the sum becomes -150.00; with income 200 the expense cell is not even
            // parsed.
            if (isZero(row.values[1]))
                row.values[1] = QVariant::fromValue(readImpexSum(value, rowNo));
            break;
        case 4:
            if (isZero(row.values[1])) {
                const Decimal d = readImpexSum(value, rowNo);
                row.values[1] = QVariant::fromValue(Decimal(-d.units(), d.scale()));
            }
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            // Cells 5 to 8 land in fields 2 to 5: Narr, ReprName, OperType and OperNum.
            row.values[cell - 3] = value;
            break;
        case 10:
            // Cell 9 is skipped, so the shift by three ends here and the last two fields are set
            // by number: Acc is 6, OperNum2 is 7.
            row.values[6] = value;
            break;
        case 11:
            row.values[7] = value;
            break;
        default:
            // Continues the line loop, not just the switch, so cell 9 or one past 11 cannot by
            // itself make a row count as read.
            continue;
        }
        row.read = true;
    }
    // The last row has no following "<TR" to close it.
    finish();
    // Reached when the whole page has been read without an error. Values that no cell supplied are
    // left unset in the new record.
    for (const Row& r : read) {
        rows.append();
        for (int f = 0; f < 8; ++f)
            if (!isNullish(r.values[f]))
                rows.setValue(f, r.values[f]);
        rows.post();
    }
    rows.first();
}

void ParseImpexHtml(const QString& fileName, ClientDataSet& rows)
{
    // Emptied before the file is opened, so a failed open does not leave the previous file's rows
    // on show.
    CreateImpexRows(rows);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    ProgressScope progress(nullptr, QStringLiteral("Проверка данных"));
    ParseImpexText(file.readAll(), rows);
}

TOperImpImpex::TOperImpImpex(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OperImpImpex"));
    setWindowTitle(QStringLiteral("Импорт операций"));
    // The fields must exist before the grid is bound to the set below.
    CreateImpexRows(m_rows);
    fBsnSelector = new TfBsnSelector(this);
    edFile = new TImportFileEdit(
        QStringLiteral("Файлы HTML (*.htm*);;Все файлы (*.*)"), QStringLiteral("Файл для импорта"), this);
    lbCount = new QLabel(this);
    btImport = new QPushButton(QStringLiteral("Импортировать"), this);
    btExit = new QPushButton(QStringLiteral("Выход"), this);
    lbNumbers = new QListWidget(this);
    lbNumbers->setSelectionMode(QAbstractItemView::NoSelection);
    grid = new DataGrid(this);
    grid->setDataSet(&m_rows);
    grid->setReadOnly(true);
    // Six of the eight fields are shown; OperNum and OperNum2 are still sent to the server.
    grid->setColumns({ListColumn(QStringLiteral("OperDate"), QStringLiteral("Дата операции"), 90),
        ListColumn(QStringLiteral("Summ"), QStringLiteral("Сумма"), 90),
        ListColumn(QStringLiteral("Narr"), QStringLiteral("Основание"), 250),
        ListColumn(QStringLiteral("ReprName"), QStringLiteral("Контрагент"), 150),
        ListColumn(QStringLiteral("OperType"), QStringLiteral("Тип"), 80),
        ListColumn(QStringLiteral("Acc"), QStringLiteral("Счет"), 120)});

    auto* fields = new QFormLayout;
    fields->addRow(fBsnSelector);
    fields->addRow(QStringLiteral("Файл"), edFile);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbCount);
    buttons->addStretch();
    buttons->addWidget(btImport);
    buttons->addWidget(btExit);
    auto* numbers = new QVBoxLayout;
    numbers->addWidget(new QLabel(QStringLiteral("Номера операций"), this));
    numbers->addWidget(lbNumbers);
    auto* body = new QHBoxLayout;
    body->addWidget(grid, 1);
    body->addLayout(numbers);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addLayout(body, 1);
    resize(900, 560);

    connect(btImport, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { importClick(); }); });
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
}

void TOperImpImpex::importClick()
{
    RequireImportTarget(fBsnSelector, edFile);
    const QString fileName = edFile->fileName();
    // The file dialog also offers all files, so the name is checked again here, in any letter
    // case. On refusal the rows and the count are cleared, so that they do not seem to belong to
    // the newly named file.
    if (!fileName.toLower().contains(QStringLiteral(".htm"))) {
        CreateImpexRows(m_rows);
        lbCount->clear();
        DialogService::error(QStringLiteral("Выберите файл"),
            QStringLiteral("Импортировать можно только страницу HTML (*.htm, *.html)."), this);
        edFile->edit->setFocus();
        return;
    }
    ParseImpexHtml(fileName, m_rows);
    const int total = m_rows.recordCount();
    lbCount->setText(QStringLiteral("Всего проводок ") + QString::number(total));
    // Covers a page without the start marker as well as one that is not valid UTF-8.
    if (total == 0) {
        DialogService::error(
            QStringLiteral("Импорт операций"), QStringLiteral("В файле нет таблицы операций для импорта."), this);
        return;
    }
    if (!DialogService::confirm(QStringLiteral("Подтвердите импорт"), QStringLiteral("Импортировать операции?"), false,
            QMessageBox::Question, this))
        return;
    // Cleared after the confirmation, so backing out keeps the numbers of the previous import
    // visible.
    lbNumbers->clear();
    const int business = ImportBusiness(fBsnSelector);
    // Filled inside the transaction but shown after it has returned; a failed import therefore
    // lists no operation numbers.
    QStringList numbers;
    {
        ProgressScope progress(this, QStringLiteral("Импорт данных"));
        m_rows.disableControls();
        // The guard re-enables the grid also when a row throws, and runs before the progress scope
        // ends.
        const auto restore = qScopeGuard([this] { m_rows.enableControls(); });
        const auto text = [](const RecordRef& r, QStringView field) { return r.asString(field); };
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [&] {
                for (int i = 0; i < total; ++i) {
                    ShowProgress(this, i + 1, total, QStringLiteral("Импорт данных"));
                    const RecordRef r = m_rows.recordAt(i);
                    const QDateTime day = r.value(u"OperDate").toDateTime();
                    const QVariant summ = r.value(u"Summ");
                    // A missing date goes as an empty text and a missing sum as "0". The server
                    // takes OperNum2 before Acc, the reverse of the field order, so the arguments
                    // must not be rearranged to match the row set.
                    const int answer = CallServer(QStringLiteral("Imp_Oper_UnEdit"),
                        {business, day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                            isNullish(summ) ? QStringLiteral("0") : summ.value<Decimal>().toString(), text(r, u"Narr"),
                            text(r, u"ReprName").trimmed(), text(r, u"OperType"), text(r, u"OperNum"),
                            text(r, u"OperNum2"), text(r, u"Acc")})
                                           .toInt();
                    // An answer of -1 abandons the remaining rows by throwing out of the
                    // transaction body. Zero is let through without a number, which is why the
                    // closing message can say 8 operations out of 10.
                    if (answer == -1)
                        throw UserError(QStringLiteral("Ошибка при импорте операций"));
                    if (answer > 0)
                        numbers << QString::number(answer);
                }
            });
    }
    lbNumbers->addItems(numbers);
    // With the file name emptied, a second click cannot send the same page again: it would stop at
    // the ".htm" check at the latest.
    edFile->setFileName(QString());
    fBsnSelector->SetBsnID(-1);
    DialogService::information(QStringLiteral("Импорт завершен"),
        QStringLiteral("Операции успешно импортированы. Всего %1 операций из %2. Их номера приведены в списке")
            .arg(numbers.size())
            .arg(total),
        this);
}

void ShowOperImpImpex()
{
    ShowImportWindow(new TOperImpImpex);
}

} // namespace qrt::client
