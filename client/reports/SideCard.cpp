/*
 * Fills a grid with the card of one object and folds related rows into groups. A derived window's
 * readCard call closes cdsCard, lets prepareCard set the parameters and decide whether to read,
 * then has BuildGrid draw the result, empty or not. BuildGrid also takes the captions and the
 * business from the first row, and through LoadBusinessLists refills the two choices for that
 * business. Refresh repeats the read with the filter kept in m_filter and the period on screen.
 * Column widths and the "Доп. инф." choice are kept in the registry settings between windows.
 */
#include "SideCard.h"

#include "ActionGuard.h"
#include "ExecModal.h"
#include "RegistrySettings.h"
#include "ReportGridTools.h"
#include "ServerAccess.h"
#include "ValueFormats.h"
#include "uCardProp.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString sideKDocValue = QStringLiteral("DOC");

// Null gives an empty cell, while a zero is a value and goes through FormatSum when the field is
// Float or Bcd. The field is given by index, which BuildGrid looks up once for all rows.
QString sideShownValue(const ClientDataSet& ds, const RecordRef& rec, int field)
{
    const QVariant v = rec.value(field);
    if (isNullish(v))
        return {};
    const FieldType t = ds.field(field).def.type;
    if (t == FieldType::Float || t == FieldType::Bcd)
        return FormatSum(v);
    return valueAsString(v);
}

} // namespace

TSideCard::TSideCard(
    const QString& className, const QString& caption, const QString& objectCaption, const SideCardLayout& layout)
    : TGridReport(className, caption)
    , m_layout(layout)
{
    cdsCard.setSource(ServerProviders());
    cdsCur.setSource(ServerProviders());
    cdsCur.setProviderName(QStringLiteral("dsCur2"));
    cdsExtDataDict.setSource(ServerProviders());
    cdsExtDataDict.setProviderName(QStringLiteral("dsExtDataDict"));

    aSettings = ToolBar1->addAction(QStringLiteral("Настройка"));
    aSettings->setObjectName(QStringLiteral("aSettings"));
    connect(aSettings, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { EditCardColumns(*AdvStringGrid1); }); });

    cbDoc = new QComboBox(this);
    cbDoc->setObjectName(QStringLiteral("cbDoc"));
    cbDoc->setMinimumWidth(180);
    lcCur = new QComboBox(this);
    lcCur->setObjectName(QStringLiteral("lcCur"));
    lcCur->addItem(QStringLiteral("все"), QVariant());
    edObjName = new QLineEdit(this);
    edObjName->setObjectName(QStringLiteral("edObjName"));
    edObjName->setReadOnly(true);
    edObjName->setMinimumWidth(220);
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Refresh(); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("Дата с"), QStringLiteral("по")));
    top->addWidget(BitBtn2);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Доп. инф."), this));
    top->addWidget(cbDoc);
    top->addStretch();
    mainLayout()->addLayout(top);
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(objectCaption, this));
    second->addWidget(edObjName);
    second->addWidget(BitBtn1);
    second->addSpacing(12);
    second->addWidget(new QLabel(QStringLiteral("Валюта:"), this));
    second->addWidget(lcCur);
    second->addStretch();
    mainLayout()->addLayout(second);

    fillDocItems(LoadRegValue(regKey(), sideKDocValue));
    // The columns have to exist before their stored widths are loaded.
    AdvStringGrid1->setColumnCount(m_layout.columns);
    LoadGridColumnWidths(*AdvStringGrid1, regKey());
}

// The combo box can still be read here, because QWidget deletes its children only after this body
// has run.
TSideCard::~TSideCard()
{
    SaveRegValue(docValue(), regKey(), sideKDocValue);
    SaveGridColumnWidths(*AdvStringGrid1, regKey());
}

// No selection and the empty first item both carry an invalid QVariant; either is turned into
// Null.
QVariant TSideCard::docValue() const
{
    const QVariant v = cbDoc->currentData();
    return v.isValid() ? v : nullValue();
}

// The "все" item carries no data and so gives Null, no currency chosen.
QVariant TSideCard::currencyFilter() const
{
    const QVariant v = lcCur->currentData();
    return v.isValid() ? v : nullValue();
}

void TSideCard::fillDocItems(const QVariant& chosen)
{
    QList<QPair<QString, QVariant>> items;
    for (const auto& [text, value] : m_layout.docItems)
        items.append({text, value});
    if (cdsExtDataDict.isActive())
        cdsExtDataDict.forEachRow([&items](const RecordRef& r) {
            // The number is negated to keep these items apart from the layout's positive values:
            // NumPrm 3 becomes -3, while a layout item with 3 stays 3.
            if (r.asBoolean(u"Visible") && r.asInteger(u"Type") == 2)
                items.append({r.asString(u"ParName"), -r.asInteger(u"NumPrm")});
        });
    std::sort(items.begin(), items.end(),
        [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // Refilling would otherwise signal a change of choice for each step.
    const QSignalBlocker block(cbDoc);
    cbDoc->clear();
    cbDoc->addItem(QString(), QVariant());
    for (const auto& [text, value] : items)
        cbDoc->addItem(text, value);
    // Qt selects the first item added to an empty box, so the selection is cleared by hand. The
    // search starts at 1 because the empty item's data converts to 0 and would match a chosen 0.
    cbDoc->setCurrentIndex(-1);
    if (!isNullish(chosen))
        for (int i = 1; i < cbDoc->count(); ++i)
            if (cbDoc->itemData(i).toLongLong() == valueAsInteger(chosen))
                cbDoc->setCurrentIndex(i);
}

// BuildGrid calls this on each read that has rows and a business, so the check at the top spares
// two queries while the business stays the same.
void TSideCard::LoadBusinessLists(const QVariant& business)
{
    if (isNullish(business)
        || (m_listsBusiness.isValid() && valueAsInteger(m_listsBusiness) == valueAsInteger(business)))
        return;
    m_listsBusiness = business;
    // Both choices are read before the boxes are cleared, to be looked up again in the new lists.
    const QVariant chosenDoc = docValue();
    const QVariant chosenCur = currencyFilter();
    cdsCur.close();
    cdsCur.setParamIfExists(u"@FastAccess", true);
    cdsCur.setParamIfExists(u"@AvForPay", true);
    cdsCur.setParamIfExists(u"@id_Bsn", business);
    cdsCur.open();
    {
        const QSignalBlocker block(lcCur);
        lcCur->clear();
        lcCur->addItem(QStringLiteral("все"), QVariant());
        // The id is stored as int and looked up as int below, so the two variants compare by the
        // same type.
        cdsCur.forEachRow(
            [this](const RecordRef& r) { lcCur->addItem(r.asString(u"Name"), int(r.asInteger(u"Id_Currency"))); });
        // findData gives -1 for a currency no longer listed, and max turns that into 0, the "все"
        // item.
        lcCur->setCurrentIndex(std::max(0, isNullish(chosenCur) ? 0 : lcCur->findData(chosenCur.toInt())));
    }
    cdsExtDataDict.close();
    cdsExtDataDict.setParamIfExists(u"@id_business", business);
    cdsExtDataDict.setParamIfExists(u"@Visible", nullValue());
    cdsExtDataDict.open();
    fillDocItems(chosenDoc);
}

// prepareCard gets the kept copy, so what it changes there stays for the next Refresh. When it
// returns false the set stays closed and BuildGrid draws only the header and blank rows.
void TSideCard::readCard(const TParamBlnc& filter)
{
    Busy busy(this);
    m_filter = filter;
    cdsCard.close();
    if (prepareCard(m_filter))
        cdsCard.open();
    BuildGrid();
}

QString TSideCard::printTitle() const
{
    return CAName + QStringLiteral(" (валюта ") + NAMEMain + QLatin1Char(')');
}

// The widths are saved first and loaded again after the automatic sizing, which would otherwise
// undo the user's widths and reopen columns hidden at 1 pixel.
void TSideCard::BuildGrid()
{
    TReportGrid& g = *AdvStringGrid1;
    SaveGridColumnWidths(g, regKey());
    clearRowOpers();
    g.setDefaultRowHeight(21);
    const bool open = cdsCard.isActive();
    const int records = open ? cdsCard.recordCount() : 0;
    g.setColumnCount(m_layout.columns);
    // Without records some blank rows stay under the header: 2 fixed rows give 2 + 2 = 4 rows, and
    // 3 fixed rows give 3 + 2 - 1 = 4 as well.
    g.setRowCount(records > 0 ? records + m_layout.fixedRows : m_layout.fixedRows + 2 - (m_layout.fixedRows == 3));
    g.clearCells();
    g.setFixedRows(m_layout.fixedRows);
    for (const SideHeaderCell& h : m_layout.header) {
        g.setCell(h.row, h.column, QString::fromUtf16(h.text), 4);
        g.mergeCells(h.row, h.column, h.rows, h.columns);
    }
    if (open && records > 0) {
        const RecordRef first = cdsCard.recordAt(0);
        CAName = first.asString(u"CAName");
        NAMEMain = first.asString(u"NAMEMain");
        firstRowRead();
        if (!isNullish(first.value(u"id_business")))
            LoadBusinessLists(first.value(u"id_business"));
        const int fRes = cdsCard.requireField(u"isRes");
        const int fInfo = cdsCard.requireField(u"ExtInfo");
        const int fOper = cdsCard.requireField(u"id_Oper");
        const int fVid = cdsCard.requireField(u"OperVid");
        const int fMirr = cdsCard.requireField(u"is_Mirr");
        // Each column is paired with the indexes of its field and of its condition field; a
        // negative second index means no condition.
        QList<std::pair<SideColumn, std::pair<int, int>>> cells;
        for (const SideColumn& c : m_layout.cells)
            cells.append({c,
                {cdsCard.fieldIndex(QString::fromLatin1(c.field)),
                    c.onlyWith ? cdsCard.fieldIndex(QString::fromLatin1(c.onlyWith)) : -1}});
        for (int r = 0; r < records; ++r) {
            const int row = m_layout.fixedRows + r;
            const RecordRef rec = cdsCard.recordAt(r);
            // A caption row spans from column 1 to the last and gets no operation, which is how
            // buildGroups tells it from the others.
            if (valueAsInteger(rec.value(fRes)) != 0) {
                g.setCell(row, 1, valueAsString(rec.value(fInfo)), 1);
                g.mergeCells(row, 1, 1, m_layout.columns - 1);
                continue;
            }
            TOperDate op;
            // -1 stands for no operation; Refresh doesn't look for such a row.
            op.id_Oper = isNullish(rec.value(fOper)) ? -1 : int(valueAsInteger(rec.value(fOper)));
            op.OperVid = int(valueAsInteger(rec.value(fVid)));
            op.is_Mirr = valueAsInteger(rec.value(fMirr)) != 0;
            setRowOper(row, op);
            g.setImage(row, 1, OperKindImage(op.OperVid));
            for (const auto& [c, f] : cells) {
                // A column whose field the set lacks, or whose condition field is Null in this
                // row, stays blank.
                if (f.first < 0 || (f.second >= 0 && isNullish(rec.value(f.second))))
                    continue;
                g.setCell(row, c.column, sideShownValue(cdsCard, rec, f.first), c.tag);
            }
        }
        g.autoSizeColumns(10);
        g.autoSizeRows();
    }
    LoadGridColumnWidths(g, regKey());
    if (open && records > 0)
        buildGroups();
    aProp->setEnabled(open && records > 0);
    refreshSum();
}

// Works in two passes over the finished grid: first equal texts in column 2, if the window wants
// that, then runs of rows whose OperVid is -1. The second pass leaves out rows already grouped, so
// groups don't overlap.
void TSideCard::buildGroups()
{
    TReportGrid& g = *AdvStringGrid1;
    g.clearRowGroups();
    const int first = m_layout.fixedRows;
    const int end = g.rowCount();
    if (groupsByNumber())
        for (int r = first; r < end;) {
            int e = r + 1;
            // An empty text never starts a run. With "15", "15", "16" in rows 3 to 5, rows 3 and 4
            // become a group and row 5 stays alone.
            while (!g.cellText(r, 2).isEmpty() && e < end && g.cellText(e, 2) == g.cellText(r, 2))
                ++e;
            if (e - r > 1)
                g.addRowGroup(r, e - 1);
            r = e;
        }
    const auto isRate = [this](int row) {
        const TOperDate* op = rowOper(row);
        return op && op->OperVid == -1;
    };
    const auto taken = [&g](int row) { return g.isGroupHead(row) || g.inGroupBody(row); };
    for (int r = first; r < end;) {
        if (!isRate(r) || taken(r)) {
            ++r;
            continue;
        }
        int e = r;
        // The test is on row e, not e + 1, so the run goes one row past its last rate row: rates
        // in rows 5 and 6 and an operation in row 7 give group 5 to 7. A caption row or a grouped
        // row ends it earlier.
        if (m_layout.rateRunTakesNext) {
            while (e + 1 < end && isRate(e) && rowOper(e + 1) && !taken(e + 1))
                ++e;
        } else {
            // Here only rate rows join: rates in rows 5 and 6 give group 5 to 6, and a lone one
            // stays ungrouped.
            while (e + 1 < end && isRate(e + 1) && !taken(e + 1))
                ++e;
        }
        if (e > r)
            g.addRowGroup(r, e);
        r = e + 1;
    }
    g.collapseAll();
}

// The current operation is noted before the read because the rows may move; if it is gone, no row
// is selected here.
void TSideCard::Refresh()
{
    const int id = currentOperId();
    PeriodToFilter(m_filter);
    LoadData(m_filter);
    if (id != -1)
        if (const int row = findOperRow(id); row >= 0)
            AdvStringGrid1->setCurrentRow(row);
}

QString CardColumnTitle(const TReportGrid& grid, int column)
{
    QStringList parts;
    // A text merged downwards is taken only at its base cell, so "A" over two header rows with "B"
    // below gives "A/B", not "A/A/B". Cells covered only sideways are still asked for their text.
    for (int r = 0; r < grid.fixedRows(); ++r)
        if (grid.isBaseCell(r, column) || !grid.inVerticalMerge(r, column)) {
            const QString t = grid.displayText(r, column);
            if (!t.isEmpty())
                parts << t;
        }
    return parts.join(QLatin1Char('/'));
}

bool EditCardColumns(TReportGrid& grid, const QString& caption)
{
    TCardProp dialog(QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    // Column 0 is not offered, so dialog entry c - 1 belongs to grid column c in both loops.
    for (int c = 1; c < grid.columnCount(); ++c)
        dialog.addColumn(CardColumnTitle(grid, c), grid.columnWidth(c) > 1);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    for (int c = 1; c < grid.columnCount(); ++c) {
        // The width itself is the mark of a hidden column, so saving the widths also keeps the
        // setup. A checked column that was already visible, say at 120, keeps its width.
        if (!dialog.isChecked(c - 1))
            grid.setColumnWidth(c, 1);
        else if (grid.columnWidth(c) <= 1)
            grid.setColumnWidth(c, 64);
    }
    return true;
}

} // namespace qrt::client
