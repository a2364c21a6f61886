/*
 * Builds the goods-line box that warehouse editors share: a tool bar and a grid over a line data
 * set that the caller passes in through showLines or showColumns. The operations work on the
 * current record of that set, kept in m_lines, and test for lines and for the read-only state
 * before they change anything. Removing, clearing, pasting and the line sum are done here, while
 * adding or finding goods and the pickers behind a double click are left to the hosting editor
 * through signals. The look has to be set before showLines, because titles and read-only flags are
 * copied into the columns there.
 */
#include "WareLinesGrid.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridLayout.h"
#include "InputDialogs.h"
#include "Numerals.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "WareFinderSelect.h"
#include "WareLines.h"
#include "uOperMesSelector.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// TfOperWare writes the same colour out in its own cell rules; change both together, or missing
// input will look different from column to column.
const QColor kMissingInput(255, 200, 200);

// An empty field name gives a column bound to no field; the row number column uses that together
// with its text callback.
GridColumn column(const char* field, const QString& title, int width, bool readOnly)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// The common value of a field over the lines, invalid when they differ.
QVariant commonValue(const ClientDataSet& d, QStringView field)
{
    // An empty set leaves first invalid, so it has no common value either. With the values 5, 5, 7
    // same turns false at the third row and stays false, because it is part of its own condition.
    QVariant first;
    bool same = true;
    d.forEachRow([&](const RecordRef& r) {
        if (!first.isValid())
            first = r.value(field);
        same = same && r.value(field) == first;
    });
    return same ? first : QVariant();
}

} // namespace

TWareLinesGrid::TWareLinesGrid(QWidget* parent)
    : QGroupBox(QStringLiteral("Товары"), parent)
{
    setObjectName(QStringLiteral("gbWare"));
    ToolBar3 = new QToolBar(this);
    ToolBar3->setObjectName(QStringLiteral("ToolBar3"));
    aAddWare = addTool("aAddWare", QStringLiteral("Добавить товар"));
    aFindWare = addTool("aFindWare", QStringLiteral("Найти товар"));
    aDelWare = addTool("aDelWare", QStringLiteral("Убрать товар"));
    ToolBar3->addSeparator();
    aInputSum = addTool("aInputSum", QStringLiteral("Ввести сумму товара"));
    aClear = addTool("aClear", QStringLiteral("Очистить"));
    // Adding and finding need the header of the hosting editor, so these two are passed on as
    // signals. The other three need nothing beyond the lines and run here.
    connect(aAddWare, &QAction::triggered, this, &TWareLinesGrid::addGoodsRequested);
    connect(aFindWare, &QAction::triggered, this, &TWareLinesGrid::findGoodsRequested);
    connect(aDelWare, &QAction::triggered, this, [this] { RemoveGoods(); });
    connect(aInputSum, &QAction::triggered, this, [this] { InputLineSum(); });
    connect(aClear, &QAction::triggered, this, [this] { ClearLines(); });

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setFooterVisible(true);
    // The red background comes first and the caller's rules run after it, so they can replace it.
    // With stockReadOnly the amount and price are not typed in, so a zero there is not a missing
    // input.
    DBGridEh1->setCellStyleHook([this](const CellInfo& cell, CellStyle& style) {
        if (!cell.gridColumn)
            return;
        const QString& f = cell.gridColumn->field;
        if (!m_look.stockReadOnly && (f == u"PriceOper" || f == u"AmountOper") && cell.record.asFloat(f) == 0)
            style.background = kMissingInput;
        if (m_rules)
            m_rules(cell, style);
    });
    // A line without a goods name is not filled yet, so a double click on it does nothing. The
    // name and measure columns are read-only among the standard ones, and the double click is the
    // way to change them through a picker.
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_readOnly || !hasLines() || m_lines->asString(u"WareName").isEmpty())
            return;
        // A column without a field, such as the row number, gives a negative index here; the name
        // then stays empty and matches neither case.
        const int fi = DBGridEh1->model()->fieldOfColumn(index.column());
        const QString field = fi >= 0 ? m_lines->field(fi).name() : QString();
        if (field == u"WareName")
            emit goodsCellActivated();
        else if (field == u"MeasureName")
            emit measureCellActivated();
    });
    // The widget context limits the shortcut to the time when the view itself has the focus, so a
    // cell editor opened inside it keeps its own paste.
    auto* paste = new QAction(DBGridEh1->view());
    paste->setShortcut(QKeySequence::Paste);
    paste->setShortcutContext(Qt::WidgetShortcut);
    DBGridEh1->view()->addAction(paste);
    // Lets eventFilter see Enter before the view handles the key.
    DBGridEh1->view()->installEventFilter(this);
    connect(paste, &QAction::triggered, this, [this] { pasteNumbers(QGuiApplication::clipboard()->text()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar3);
    layout->addWidget(DBGridEh1);
}

TWareLinesGrid::~TWareLinesGrid()
{
    // Without a call of rememberLayout the key is empty and nothing is saved. The grid still
    // exists at this point, since Qt deletes child widgets later, in the base class destructor.
    if (!m_layoutKey.isEmpty())
        SaveGridEhLayout(DBGridEh1, m_layoutKey);
}

bool TWareLinesGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the view from acting on the same key press. Without lines the key
        // goes on to the base class as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && hasLines()) {
            enterPressed();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void TWareLinesGrid::enterPressed()
{
    // A line being edited is posted; otherwise the next column is entered,
    // from the last column the first.
    if (m_lines->state() != DataSetState::Browse) {
        // The current cell stays where it is: the first Enter stores the line, the next one moves
        // on.
        m_lines->post();
        return;
    }
    QAbstractItemView* view = DBGridEh1->view();
    const QModelIndex current = view->currentIndex();
    const int columns = DBGridEh1->model()->columnCount();
    if (!current.isValid() || columns == 0)
        return;
    // Steps to the right past hidden columns and wraps round. With 4 columns, the current one 2
    // and column 3 hidden, col becomes 3, then 0, and stops there. The loop is bounded by the
    // column count, so when the other columns are hidden it ends on the column it started from.
    int col = current.column();
    for (int step = 0; step < columns; ++step) {
        col = (col + 1) % columns;
        if (!DBGridEh1->view()->isColumnHidden(col))
            break;
    }
    view->setCurrentIndex(DBGridEh1->model()->index(current.row(), col));
}

void TWareLinesGrid::findGoods(
    const QVariant& business, std::function<void(const QVariant& goods, const QString& name)> take)
{
    // The finder may outlive the editor; its picks then go nowhere. A failure
    // is shown here, the finder itself would swallow it.
    QPointer<TWareLinesGrid> self(this);
    // take is moved into the callback because it has to live on after this function returns, for
    // as long as the finder delivers picks.
    FindGoods(window(), business, [self, take = std::move(take)](const QVariant& goods, const QString& name) {
        if (self)
            ActionGuard::run([&] { take(goods, name); });
    });
}

void TWareLinesGrid::rememberLayout(const QString& key)
{
    // Keeping the key also arms the saving in the destructor. TfOperWare::openLines calls this
    // after showLines, when the columns that the layout applies to are in place.
    m_layoutKey = key;
    LoadGridEhLayout(DBGridEh1, key);
}

QAction* TWareLinesGrid::addTool(const char* name, const QString& caption)
{
    auto* a = ToolBar3->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    return a;
}

void TWareLinesGrid::prepareLineSet(ClientDataSet& ds)
{
    // SummOper2 is calculated from amount and price, so a wanted sum has to be reached by changing
    // the price, as InputLineSum does.
    ds.setSource(ServerProviders());
    ds.addInternalCalcField(*FieldDef::fromNotation(u"SummOper2 F"),
        [](const RecordRef& r) { return WareLineSum(r.asFloat(u"AmountOper"), r.asFloat(u"PriceOper")); });
}

void TWareLinesGrid::showLines(ClientDataSet* ds, const QList<GridColumn>& extra)
{
    m_lines = ds;
    QList<GridColumn> columns;
    columns << column("", QStringLiteral("№№"), 35, true);
    // The number is taken from the grid row and not from the data: row 0 shows 1, and the numbers
    // close up again after a removal.
    columns.last().text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    columns << column("WareName", QStringLiteral("Наименование"), 220, true);
    // No amount total while the lines use different measures; the common
    // measure stands under "Ед. изм".
    columns << column("AmountOper", m_look.amountTitle, 70, m_look.stockReadOnly);
    columns.last().look = ValueLook::Quantity;
    FooterCell amount = FooterCell::aggregate(FooterKind::Custom);
    amount.custom = [](const ClientDataSet& d) -> QVariant {
        // Amounts of 2 and 3 in one measure total 5; if the second line has another measure there
        // is no common value and an invalid result is returned instead of a meaningless sum.
        if (!commonValue(d, u"id_Measure").isValid())
            return {};
        double total = 0;
        d.forEachRow([&](const RecordRef& r) { total += r.asFloat(u"AmountOper"); });
        return total;
    };
    columns.last().footers << amount;
    columns << column("MeasureName", m_look.measureTitle, 60, true);
    FooterCell measure = FooterCell::aggregate(FooterKind::Custom);
    measure.custom = [](const ClientDataSet& d) { return commonValue(d, u"MeasureName"); };
    columns.last().footers << measure;
    columns << column("PriceOper", m_look.priceTitle, 80, m_look.stockReadOnly);
    columns.last().look = ValueLook::Sum;
    columns << column("SummOper2", m_look.sumTitle, 90, true);
    columns.last().footers << FooterCell::aggregate(FooterKind::Sum);
    columns.last().look = ValueLook::Sum;
    columns << extra;
    showColumns(ds, columns);
}

void TWareLinesGrid::showColumns(ClientDataSet* ds, const QList<GridColumn>& columns)
{
    // Set here too, because an editor with columns of its own comes here without passing through
    // showLines.
    m_lines = ds;
    // The columns first: the data set then comes to them, and the grid does
    // not lay out every field of the lines only to replace them.
    DBGridEh1->setColumns(columns);
    DBGridEh1->setDataSet(ds);
    // The grid made a new model: a typed value is posted at once, so the
    // totals follow every entry, and the current cell is told.
    for (const QMetaObject::Connection& c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections = {connect(DBGridEh1->model(), &QAbstractItemModel::dataChanged, this, [this] {
        // The post is put off until control is back in the event loop, since dataChanged arrives
        // in the middle of the model's own update. By then the lines may have been closed or
        // posted already, hence the tests.
        QTimer::singleShot(0, this, [this] {
            if (m_lines && m_lines->isActive() && m_lines->state() != DataSetState::Browse)
                m_lines->post();
        });
    })};
    // Which actions apply can depend on the current column; TfOperWare updates its cell
    // calculation from this signal.
    if (QItemSelectionModel* selection = DBGridEh1->view()->selectionModel())
        m_modelConnections << connect(
            selection, &QItemSelectionModel::currentChanged, this, &TWareLinesGrid::currentCellChanged);
    updateActions();
}

void TWareLinesGrid::setLinesReadOnly(bool readOnly)
{
    // The flag is kept besides the state of the grid and the tool bar, because the line operations
    // are public and can be called without going through either.
    m_readOnly = readOnly;
    DBGridEh1->setReadOnly(readOnly);
    ToolBar3->setEnabled(!readOnly);
    updateActions();
}

void TWareLinesGrid::updateActions()
{
    // Has to be called again after anything that changes whether there are lines, the read-only
    // state or what the caller's line sum rule depends on.
    const bool has = hasLines();
    aAddWare->setEnabled(!m_readOnly);
    aFindWare->setEnabled(!m_readOnly);
    aClear->setEnabled(has && !m_readOnly);
    aClear->setVisible(!m_look.stockReadOnly);
    aDelWare->setEnabled(has && !m_readOnly);
    // Without a rule from the caller the line sum is allowed. The rule is tested before it is
    // called, since calling an empty std::function throws.
    aInputSum->setEnabled(has && !m_readOnly && (!m_lineSumAllowed || m_lineSumAllowed()));
}

int TWareLinesGrid::rowOfGoods(const QVariant& goods) const
{
    // The result counts from 0 while setRecNo counts from 1, so add one before moving to the line.
    return m_lines->findRow({QStringLiteral("id_Goods")}, {goods});
}

void TWareLinesGrid::putGoods(const QVariant& goods, const QString& name, bool replace)
{
    // Replacing in an empty set falls back to appending, as there is no current line to write
    // into.
    if (replace && !m_lines->isEmpty())
        m_lines->edit();
    else
        m_lines->append();
    m_lines->setValue(u"WareName", name);
    m_lines->setValue(u"id_Goods", goods);
    // The goods item's base measure; without one the line keeps its own.
    const auto measure = CallServerFull(QStringLiteral("PL_WareMeasureGet"), {goods, QVariant(), QVariant()});
    // Arguments 1 and 2 bring back the id and the name of the measure. RealKoef relates the line's
    // measure to base units, so with the base measure it is 1 and has to be set together with it.
    if (measure.result.toInt() == 1) {
        m_lines->setValue(u"id_Measure", measure.args.value(1));
        m_lines->setValue(u"MeasureName", measure.args.value(2));
        m_lines->setValue(u"RealKoef", 1.0);
    }
}

std::optional<TWareLinesGrid::MeasureChoice> TWareLinesGrid::pickMeasure()
{
    if (!hasLines() || m_readOnly)
        return std::nullopt;
    MeasureChoice choice;
    // The bookmark remembers the line, because the current record can change while the picker or a
    // later question is open; applyMeasure uses it to come back.
    choice.line = m_lines->bookmark();
    choice.measure = m_lines->value(u"id_Measure");
    if (!SelectOperMeasure(this, m_lines->value(u"id_Goods"), choice.measure, choice.koef, choice.shortName))
        return std::nullopt;
    const QVariant oldKoef = m_lines->value(u"RealKoef");
    // Going from pieces with coefficient 1 to a box of 12 gives 12 / 1 = 12, and the way back
    // gives 1 / 12. An old coefficient that is null or zero gives 1, which also keeps zero out of
    // the division.
    choice.ratio = isNullish(oldKoef) || oldKoef.toDouble() == 0 ? 1.0 : choice.koef / oldKoef.toDouble();
    return choice;
}

bool TWareLinesGrid::applyMeasure(const MeasureChoice& choice)
{
    if (m_lines->bookmark() != choice.line && !m_lines->gotoBookmark(choice.line))
        return false;
    // The line is left in edit state so that the caller can convert prices in the same edit and
    // post once, as TfOperWare::ChangeMeasure does.
    m_lines->edit();
    m_lines->setValue(u"MeasureName", choice.shortName);
    m_lines->setValue(u"id_Measure", choice.measure);
    m_lines->setValue(u"RealKoef", choice.koef);
    return true;
}

void TWareLinesGrid::RemoveGoods()
{
    if (!hasLines() || m_readOnly)
        return;
    // Marked lines take precedence; without marks the current line is meant, and the question
    // names its goods. The three texts for a count are the Russian plural forms, as for 1, 3 and 5
    // items.
    const int marked = DBGridEh1->markedCount();
    const QString text = marked == 0 ? QStringLiteral("Удалить товар \"%1\"?").arg(m_lines->asString(u"WareName"))
                                     : NumeralText(marked, QStringLiteral("Удалить %1 товар?"),
                                         QStringLiteral("Удалить %1 товара?"), QStringLiteral("Удалить %1 товаров?"));
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), text, true, QMessageBox::Question, this))
        return;
    if (marked == 0) {
        m_lines->deleteRecord();
    } else {
        // The bookmarks are taken before the marks are cleared. Going by bookmark and not by row
        // number matters, because row numbers shift with every deletion; a line that cannot be
        // found again is passed over.
        const QList<Bookmark> rows = DBGridEh1->markedBookmarks();
        DBGridEh1->clearMarks();
        for (const Bookmark& b : rows)
            if (m_lines->gotoBookmark(b))
                m_lines->deleteRecord();
    }
    updateActions();
    emit linesChanged();
}

void TWareLinesGrid::ClearLines()
{
    if (!hasLines() || m_readOnly
        || DialogService::ask(
               {QMessageBox::Warning, QStringLiteral("Подтвердите очистку"),
                   QStringLiteral("Очистить перечень товаров?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
               this)
            != QMessageBox::Yes)
        return;
    // The lines go one record at a time and not by closing the set, so it stays open for new
    // lines.
    while (!m_lines->isEmpty()) {
        m_lines->first();
        m_lines->deleteRecord();
    }
    updateActions();
    emit linesChanged();
}

void TWareLinesGrid::InputLineSum()
{
    // With a zero amount no price could produce the sum, and the amount is the divisor below.
    if (!hasLines() || m_readOnly || m_lines->asFloat(u"AmountOper") == 0)
        return;
    QVariant sum = m_lines->value(u"SummOper2");
    if (!InputNumber(this, QStringLiteral("Сумма товара \"%1\"").arg(m_lines->asString(u"WareName")),
            QStringLiteral("Сумма"), sum))
        return;
    m_lines->edit();
    // The price is stored, not the sum: 100 entered for an amount of 8 gives a price of 12.5. An
    // editor whose PriceOper is read-only names another field in linePriceField.
    m_lines->setValue(m_look.linePriceField, sum.toDouble() / m_lines->asFloat(u"AmountOper"));
    m_lines->post();
}

QStringList TWareLinesGrid::editableNumberFields(int fromColumn) const
{
    const DataSetModel* model = DBGridEh1->model();
    const int row = m_lines->currentRow();
    QStringList fields;
    // The fields are gathered from left to right, and the first pasted number of a row goes into
    // the first of them. Editability is asked of the model for the current row, so read-only
    // columns drop out, as do hidden ones.
    for (int col = fromColumn; col < model->columnCount(); ++col) {
        const int fi = model->fieldOfColumn(col);
        if (fi >= 0 && !DBGridEh1->view()->isColumnHidden(col) && m_lines->field(fi).isNumeric()
            && (model->flags(model->index(row, col)) & Qt::ItemIsEditable))
            fields << m_lines->field(fi).name();
    }
    return fields;
}

QString TWareLinesGrid::pasteMisfit(const PastedNumbers& pasted, int fields) const
{
    // currentRow counts from 0: with 10 lines and current row 7 there are 3 lines left, namely 7,
    // 8 and 9.
    const int linesLeft = m_lines->recordCount() - m_lines->currentRow();
    if (pasted.rows.size() > linesLeft)
        return QStringLiteral(
            "В буфере обмена строк: %1, а товаров от текущей строки до конца: %2. Ничего не вставлено.")
            .arg(pasted.rows.size())
            .arg(linesLeft);
    // Pasted rows may differ in length, so the widest one decides whether the text fits.
    qsizetype width = 0;
    for (const auto& row : pasted.rows)
        width = std::max(width, row.size());
    if (width > fields)
        return QStringLiteral("В буфере обмена столбцов: %1, а изменяемых числовых столбцов от текущего: %2. "
                              "Ничего не вставлено.")
            .arg(width)
            .arg(fields);
    return {};
}

void TWareLinesGrid::pasteNumbers(const QString& text)
{
    const QModelIndex current = DBGridEh1->view()->currentIndex();
    if (!hasLines() || m_readOnly || !current.isValid())
        return;
    const QString caption = QStringLiteral("Вставка из буфера обмена");
    const QStringList fields = editableNumberFields(current.column());
    // The list starts at the first suitable column, which may lie further to the right. It has to
    // be the current column itself, or the numbers would land beside the place the user chose.
    if (fields.isEmpty() || DBGridEh1->model()->fieldOfColumn(current.column()) != m_lines->fieldIndex(fields[0])) {
        DialogService::error(
            caption, QStringLiteral("Числа можно вставить только в изменяемый числовой столбец."), this);
        return;
    }
    const PastedNumbers pasted = ParsePastedNumbers(text);
    // The fit is judged only for text that parsed. Both checks come before the first write, so a
    // refused paste leaves the lines as they were.
    const QString misfit = pasted.error.isEmpty() ? pasteMisfit(pasted, int(fields.size())) : pasted.error;
    if (!misfit.isEmpty()) {
        DialogService::error(caption, misfit, this);
        return;
    }
    // A line still being edited is stored before the loop starts to move through the records.
    if (m_lines->state() != DataSetState::Browse)
        m_lines->post();
    const int start = m_lines->currentRow();
    m_lines->disableControls();
    for (qsizetype i = 0; i < pasted.rows.size(); ++i) {
        // start and i count from 0 and record numbers from 1: with start 2 the first pasted row
        // goes to record 3.
        m_lines->setRecNo(start + int(i) + 1);
        m_lines->edit();
        // An entry without a value leaves its field as it is, while the entries after it keep
        // their columns.
        for (qsizetype j = 0; j < pasted.rows[i].size(); ++j)
            if (pasted.rows[i][j])
                m_lines->setValue(fields[j], *pasted.rows[i][j]);
        m_lines->post();
    }
    m_lines->setRecNo(start + 1);
    m_lines->enableControls();
    emit linesChanged();
}

void TWareLinesGrid::focusLineColumn(int line, const QString& field)
{
    // A negative line means the current one; otherwise the row counted from 0 becomes a record
    // number.
    if (line >= 0)
        m_lines->setRecNo(line + 1);
    const int col = DBGridEh1->model()->columnOfField(field);
    DBGridEh1->view()->setFocus();
    // The field may have no column in this grid, and an empty set has no current row; the view
    // then gets the focus without a new current cell.
    if (col >= 0 && m_lines->currentRow() >= 0)
        DBGridEh1->view()->setCurrentIndex(DBGridEh1->model()->index(m_lines->currentRow(), col));
}

} // namespace qrt::client
