/*
 * Carries an opening balance from an .xlsx workbook into the database in two steps, reading and
 * loading, with m_rows holding the rows between them. Reading matches the header to the columns,
 * copies the cells and then has the derived class resolve names to ids through resolveRow. Loading
 * passes over the same rows and calls the derived writeRow for each, noting the outcome in the
 * row. The load button links the steps: it is enabled only after a complete reading.
 */
#include "uBalanceImport.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ImportFormParts.h"
#include "ListFrame.h"
#include "PrgForm.h"
#include "UserError.h"
#include "XlsxWorkbook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace qrt::client {

TBalanceImport::TBalanceImport(const QString& caption, QList<BalanceColumn> columns, QWidget* parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setWindowTitle(caption);
    QList<FieldDef> defs;
    // The loop uses m_columns because the columns parameter has already been moved from. The field
    // name replaces the name in the definition, so the data set, the grid and m_bookColumns share
    // one key.
    for (const BalanceColumn& c : m_columns) {
        FieldDef d = c.def;
        d.name = c.field;
        defs << d;
        m_bookColumns.insert(c.field, c.fromBook ? 0 : -1);
    }
    m_rows.createDataSet(defs);

    fBsnSelector = new TfBsnSelector(this);
    edFile = new TImportFileEdit(
        QStringLiteral("Файлы Excel (*.xls*);;Все файлы (*.*)"), QStringLiteral("Файл для импорта"), this);
    btRead = new QPushButton(QStringLiteral("Прочитать из файла"), this);
    btLoad = new QPushButton(QStringLiteral("Загрузить в базу"), this);
    btLoad->setEnabled(false);
    grid = new DataGrid(this);
    grid->setDataSet(&m_rows);
    grid->setReadOnly(true);
    QList<GridColumn> gridColumns;
    for (const BalanceColumn& c : m_columns)
        if (c.shown) {
            GridColumn g = ListColumn(c.field, c.title, c.def.type == FieldType::String ? 150 : 90);
            if (c.def.type == FieldType::Bcd)
                g.displayFormat = QStringLiteral("0.00##");
            gridColumns << g;
        }
    grid->setColumns(gridColumns);

    auto* fields = new QFormLayout;
    fields->addRow(fBsnSelector);
    fields->addRow(QStringLiteral("Файл"), edFile);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btRead);
    buttons->addWidget(btLoad);
    auto* note = new QLabel(QStringLiteral("При чтении файла склады, единицы измерения, товары и контрагенты, "
                                           "которых нет в выбранном бизнесе, создаются в нем."),
        this);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    resize(900, 560);

    connect(btRead, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { readClick(); }); });
    connect(btLoad, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { loadClick(); }); });
}

int TBalanceImport::business() const
{
    return ImportBusiness(fBsnSelector);
}

int TBalanceImport::bookColumn(const QString& field) const
{
    return m_bookColumns.value(field, -1);
}

// A null or negative answer raises an error naming the workbook row, and 0 passes as an id.
int TBalanceImport::resolved(const QVariant& answer, int rowNo, const QString& what)
{
    const int id = answer.toInt();
    if (isNullish(answer) || id < 0)
        throw UserError(QStringLiteral("Строка %1: не удалось найти или создать %2").arg(rowNo).arg(what));
    return id;
}

void TBalanceImport::readClick()
{
    RequireImportTarget(fBsnSelector, edFile);
    const QString fileName = edFile->fileName();
    if (fileName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        throw UserError(QStringLiteral("Книги формата .xls не читаются: сохраните книгу в формате .xlsx"));
    const XlsxWorkbook book = XlsxWorkbook::open(fileName);
    readBook(book);
    // Reached only when readBook has not thrown, so a failed reading leaves loading disabled.
    btLoad->setEnabled(true);
}

void TBalanceImport::matchHeader(const XlsxWorkbook& book)
{
    QList<GridColumn> gridColumns = grid->model()->columns();
    bool any = false;
    for (const BalanceColumn& c : m_columns) {
        if (!c.fromBook)
            continue;
        // The title must equal the cell text exactly, and the leftmost match wins: a title in
        // cells 3 and 7 gives 3. Starting from 0 also drops the position found in an earlier
        // workbook.
        int found = 0;
        for (int col = 1; col <= kHeaderColumns && found == 0; ++col)
            if (book.text(1, col) == c.title)
                found = col;
        m_bookColumns[c.field] = found;
        any = any || found > 0;
        for (GridColumn& g : gridColumns)
            if (g.field == c.field)
                g.titleColor = found > 0 ? QColor(Qt::black) : QColor(Qt::red);
    }
    // Set before the check below, so the red titles show which columns were missing even when the
    // reading stops there.
    grid->setColumns(gridColumns);
    if (!any)
        throw UserError(QStringLiteral("В первой строке книги нет ни одного заголовка столбцов таблицы"));
}

void TBalanceImport::readBook(const XlsxWorkbook& book)
{
    btLoad->setEnabled(false);
    m_rows.emptyDataSet();
    matchHeader(book);
    ProgressScope progress(this, QStringLiteral("Идет загрузка данных..."));
    m_rows.disableControls();
    const auto restore = qScopeGuard([this] {
        m_rows.enableControls();
        m_rows.first();
    });
    // This value serves only the progress display. The loop itself runs until isLastRow() or
    // kLastBookRow, whichever comes first.
    const int lastRow = std::min(kLastBookRow, std::max(2, book.lastRow()));
    for (int row = 2; row <= kLastBookRow; ++row) {
        if (row % 200 == 0)
            ShowProgress(this, row, lastRow, QStringLiteral("Идет загрузка данных..."));
        m_rows.append();
        for (const BalanceColumn& c : m_columns) {
            const int col = m_bookColumns.value(c.field);
            if (col <= 0)
                continue;
            const QString text = book.text(row, col).trimmed();
            if (c.def.type == FieldType::String) {
                m_rows.setValue(c.field, text);
                continue;
            }
            const auto number = ReadImportNumber(text);
            if (!number) {
                m_rows.cancel();
                throw UserError(
                    QStringLiteral("Строка %1, столбец \"%2\": \"%3\" не является числом").arg(row).arg(c.title, text));
            }
            m_rows.setValue(c.field, QVariant::fromValue(*number));
        }
        // isLastRow() looks at the current record, so it can be asked only after the cells are
        // filled in. The record is then cancelled, not posted.
        if (isLastRow()) {
            m_rows.cancel();
            break;
        }
        m_rows.post();
    }
    // Names are resolved in a second pass, so a bad number in a later row stops the reading before
    // the server has created objects for earlier ones. Records were posted without gaps from
    // workbook row 2, hence i + 2: record 1 has i = 0 and is reported as row 2.
    const int count = m_rows.recordCount();
    for (int i = 0; i < count; ++i) {
        ShowProgress(this, i + 1, count, QStringLiteral("Предварительная обработка данных"));
        m_rows.setRecNo(i + 1);
        m_rows.edit();
        resolveRow(i + 2);
        m_rows.post();
    }
}

void TBalanceImport::loadClick()
{
    // Stays disabled afterwards, so the same rows are not written twice; a new reading enables it
    // again.
    btLoad->setEnabled(false);
    ProgressScope progress(this, QStringLiteral("Предварительная обработка данных"));
    m_rows.disableControls();
    const auto restore = qScopeGuard([this] {
        m_rows.enableControls();
        m_rows.first();
    });
    const int count = m_rows.recordCount();
    for (int i = 0; i < count; ++i) {
        ShowProgress(this, i + 1, count, QStringLiteral("Предварительная обработка данных"));
        m_rows.setRecNo(i + 1);
        const int answer = writeRow();
        m_rows.edit();
        // Only -1 counts as an error, and the loop goes on to the next row after it. The derived
        // class must include a Cmnt field among its columns for this mark.
        m_rows.setValue(u"Cmnt", answer == -1 ? QStringLiteral("ОШИБКА") : QStringLiteral("Ok"));
        m_rows.post();
    }
}

} // namespace qrt::client
