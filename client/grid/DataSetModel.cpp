/*
 * Presents a client data set to Qt's table views as cells, check boxes, titles and footers,
 * reading values from the set on request and keeping no copy of them. Signals from the set come in
 * through onDataSetChanged and onRecordChanged, which reset the model or announce one row and then
 * refresh the footer. Cell reads go through columnField, which maps a column to its field and is
 * cached per data version, then through cellText, cellAlignment and styleOf. Edits run the other
 * way: setData checks flags, converts the typed value and writes it through the set's cursor.
 * Marks are held as bookmarks, not row numbers.
 */
#include "DataSetModel.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace qrt::client {

namespace {

// The style of the cell drawn last: a cell's font, text and background
// colours are asked for one after another. Another cell, any change of the
// rows, of the mark or of the current row asks anew, and so does any change
// the model announces (a hook's own state changes come with one).
struct StyleCache {
    // QPointer turns null when the model dies, so a new model created at the same address cannot
    // match an old entry.
    QPointer<const DataSetModel> model;
    int row = -1;
    int column = -1;
    quint64 version = 0;
    bool marked = false;
    bool current = false;
    CellStyle style;
};

// One slot per thread, shared by the models of that thread; the model is therefore part of the
// key.
thread_local StyleCache t_styleCache;

// Empties the slot only if it belongs to this model, leaving another grid's entry usable.
void forgetStyles(const DataSetModel* model)
{
    if (t_styleCache.model == model)
        t_styleCache = {};
}

} // namespace

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ds(dataSet)
{
    connect(m_ds, &ClientDataSet::dataSetChanged, this, &DataSetModel::onDataSetChanged);
    connect(m_ds, &ClientDataSet::activeChanged, this, &DataSetModel::onDataSetChanged);
    connect(m_ds, &ClientDataSet::recordChanged, this, &DataSetModel::onRecordChanged);
    // Connected in the constructor, ahead of any view. Qt calls slots in connection order, so the
    // old style is gone before a view asks for the cell again.
    connect(this, &QAbstractItemModel::dataChanged, this, [this] { forgetStyles(this); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { forgetStyles(this); });
    onDataSetChanged();
}

// An empty list switches to automatic columns, which onDataSetChanged then builds from the visible
// fields. The old list is dropped first, so no earlier widths or titles carry over in that case.
void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    forgetColumnFields();
    m_columns = columns;
    m_autoColumns = columns.isEmpty();
    if (m_autoColumns)
        m_columns.clear();
    endResetModel();
    onDataSetChanged();
}

void DataSetModel::onDataSetChanged()
{
    beginResetModel();
    // m_columnFields is indexed by column position, so its entries must not outlive the list they
    // were read for.
    forgetColumnFields();
    // The choice and order of automatic columns come from the data set. An old column with the
    // same field name, in any letter case, replaces the new one whole, title included. Columns
    // given through setColumns skip this and just see the reset.
    if (m_autoColumns && m_ds) {
        QList<GridColumn> cols;
        for (const FieldInfo& f : m_ds->fields()) {
            if (!f.visible)
                continue;
            GridColumn c;
            c.field = f.def.name;
            c.title = f.label();
            cols.append(c);
        }
        // Keep widths and other settings of columns that stay.
        for (GridColumn& c : cols)
            for (const GridColumn& old : std::as_const(m_columns))
                if (old.field.compare(c.field, Qt::CaseInsensitive) == 0)
                    c = old;
        m_columns = cols;
    }
    endResetModel();
    emit footerChanged();
}

void DataSetModel::onRecordChanged(int row)
{
    // A row out of range announces no cells, but the footer is still refreshed because its totals
    // may have changed.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit footerChanged();
}

int DataSetModel::columnOfField(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Callers read a negative result as "no field behind this column".
int DataSetModel::fieldOfColumn(int column) const
{
    return columnField(column).index;
}

// Fields are added only to a closed data set, and opening it changes its
// version: the fields read for a version hold until the next one.
const DataSetModel::ColumnField& DataSetModel::columnField(int column) const
{
    // A shared blank entry lets the function return a reference even when there is no field to
    // describe.
    static const ColumnField none;
    if (!m_ds || !m_ds->isActive() || column < 0 || column >= m_columns.size())
        return none;
    if (m_fieldsVersion != m_ds->dataVersion())
        readColumnFields();
    // The reference points into m_columnFields, which the next readColumnFields clears, so use it
    // at once and do not store it.
    return m_columnFields[column];
}

int DataSetModel::blockedFieldIndex() const
{
    if (!m_ds || !m_ds->isActive())
        return -1;
    if (m_fieldsVersion != m_ds->dataVersion())
        readColumnFields();
    return m_blockedIndex;
}

// Needs an open data set; both callers check that first. The field numbers, the blocked field and
// the version are refreshed together, so one version test covers them all.
void DataSetModel::readColumnFields() const
{
    m_columnFields.clear();
    m_columnFields.reserve(m_columns.size());
    for (const GridColumn& c : m_columns) {
        ColumnField f;
        if (!c.field.isEmpty())
            f.index = m_ds->fieldIndex(c.field);
        if (f.index >= 0) {
            const FieldInfo& info = m_ds->field(f.index);
            f.numeric = info.isNumeric();
            f.boolean = info.def.type == FieldType::Boolean;
        }
        // Appended for columns without a field too, otherwise later columns would read their
        // neighbour's entry.
        m_columnFields.append(f);
    }
    m_blockedIndex = m_blockedField.isEmpty() ? -1 : m_ds->fieldIndex(m_blockedField);
    m_fieldsVersion = m_ds->dataVersion();
}

void DataSetModel::setBlockedField(const QString& field)
{
    m_blockedField = field;
    forgetColumnFields();
    // Announcing the whole table also drops the cached style, through the connection made in the
    // constructor.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::setCellStyleHook(CellStyleHook hook)
{
    m_styleHook = std::move(hook);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ---- marks -------------------------------------------------------------------------

bool DataSetModel::isMarked(int row) const
{
    // The test for no marks comes first because this runs for each styled cell, and it saves
    // fetching a bookmark. A mark belongs to the record, so it follows the record when sorting
    // moves it to another row.
    return !m_marked.isEmpty() && row >= 0 && row < rowCount() && m_marked.contains(m_ds->bookmarkAt(row));
}

void DataSetModel::setMarked(int row, bool on)
{
    if (row < 0 || row >= rowCount())
        return;
    const Bookmark b = m_ds->bookmarkAt(row);
    // No change, no signal: a repeated call causes no redraw.
    if (on == m_marked.contains(b))
        return;
    if (on)
        m_marked.insert(b);
    else
        m_marked.remove(b);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::toggleMark(int row)
{
    setMarked(row, !isMarked(row));
}

// Adds to the existing marks and takes the ends in either order, clipped to the rows present:
// markRange(5, 2) marks rows 2 to 5. One signal for the whole table replaces one per row.
void DataSetModel::markRange(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    for (int r = std::max(0, from); r <= to && r < rowCount(); ++r)
        m_marked.insert(m_ds->bookmarkAt(r));
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::markAll()
{
    // With no rows this becomes markRange(0, -1), which swaps to -1..0, and the row count check
    // then stops the loop before it marks anything.
    markRange(0, rowCount() - 1);
}

void DataSetModel::clearMarks()
{
    if (m_marked.isEmpty())
        return;
    m_marked.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Counts marks whose record is among the present rows, so it can be lower than the size of
// m_marked. It walks all rows when anything is marked.
int DataSetModel::markedCount() const
{
    return int(markedBookmarks().size());
}

// The result follows the current row order, not the order of marking. Bookmarks of records no
// longer shown stay in m_marked but are left out here.
QList<Bookmark> DataSetModel::markedBookmarks() const
{
    QList<Bookmark> out;
    if (m_marked.isEmpty())
        return out;
    for (int r = 0; r < rowCount(); ++r) {
        const Bookmark b = m_ds->bookmarkAt(r);
        if (m_marked.contains(b))
            out.append(b);
    }
    return out;
}

// ---- footer --------------------------------------------------------------------------

int DataSetModel::footerRowCount() const
{
    // The tallest column decides: columns with 1, 3 and 0 footers give 3 rows, and footerValue
    // returns an empty value for the gaps.
    int n = 0;
    for (const GridColumn& c : m_columns)
        n = std::max(n, int(c.footers.size()));
    return n;
}

QVariant DataSetModel::footerValue(int column, int footerRow) const
{
    if (column < 0 || column >= m_columns.size() || footerRow < 0 || footerRow >= m_columns[column].footers.size())
        return {};
    const FooterCell& f = m_columns[column].footers[footerRow];
    if (!m_ds || !m_ds->isActive())
        return {};
    // A footer may total another field than its column shows; without a name of its own it uses
    // the column's.
    const QString field = f.field.isEmpty() ? m_columns[column].field : f.field;
    try {
        switch (f.kind) {
        case FooterKind::None:
            return {};
        case FooterKind::Text:
            return f.text;
        case FooterKind::Custom:
            return f.custom ? f.custom(*m_ds) : QVariant();
        case FooterKind::Sum:
            return m_ds->aggregate(field, AggregateKind::Sum);
        case FooterKind::Count:
            return m_ds->aggregate(field, AggregateKind::Count);
        case FooterKind::Min:
            return m_ds->aggregate(field, AggregateKind::Min);
        case FooterKind::Max:
            return m_ds->aggregate(field, AggregateKind::Max);
        case FooterKind::Avg:
            return m_ds->aggregate(field, AggregateKind::Avg);
        }
    } catch (const DataSetError&) {
        // A failed aggregate or custom function leaves the cell empty instead of throwing into the
        // painting code.
        return {};
    }
    return {};
}

QString DataSetModel::footerText(int column, int footerRow) const
{
    const QVariant v = footerValue(column, footerRow);
    if (column < 0 || column >= m_columns.size() || footerRow >= m_columns[column].footers.size())
        return {};
    const FooterCell& f = m_columns[column].footers[footerRow];
    if (f.kind == FooterKind::Text)
        return f.text;
    // Counts skip the formats below, so a money column with 1200 records shows "1200" and not an
    // amount.
    if (f.kind == FooterKind::Count)
        return isNullish(v) ? QString() : QString::number(v.toLongLong());
    // The first format found wins: the footer's own, the column's, the field's (only when the
    // column's look is Auto), then the one for the look. The type comes from the column's own
    // field, even when the footer totals another; without a field it is Float.
    QString format = f.format;
    FieldType type = FieldType::Float;
    const int fi = fieldOfColumn(column);
    if (format.isEmpty())
        format = m_columns[column].displayFormat;
    if (fi >= 0) {
        type = m_ds->field(fi).def.type;
        if (format.isEmpty() && m_columns[column].look == ValueLook::Auto)
            format = m_ds->field(fi).displayFormat;
    }
    if (format.isEmpty())
        format = LookFormat(m_columns[column].look, type);
    return formatValue(v, type, format);
}

// ---- titles -----------------------------------------------------------------------

QStringList DataSetModel::titleParts(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    // "Sales | Net" gives "Sales" and "Net", upper level first. A title without a bar gives one
    // part.
    QStringList parts = m_columns[column].title.split(QLatin1Char('|'));
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

int DataSetModel::titleLevels() const
{
    // Starts at 1, so there is a title row even without columns. Hidden columns do not add a
    // level.
    int n = 1;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].visible)
            n = std::max(n, int(titleParts(c).size()));
    return n;
}

// ---- model ----------------------------------------------------------------------

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so a valid parent has no children. A closed data set shows no
    // rows but keeps its columns.
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    return m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool DataSetModel::isBoolColumn(int column) const
{
    // A column with its own text function, or with checkBox off, is shown as text even over a
    // Boolean field.
    return columnField(column).boolean && m_columns[column].checkBox && !m_columns[column].text;
}

// The column's text function comes first and works without a field. Next comes the column's
// format, unless the field has getText, which outranks it; then the field's own text or format,
// and last the column's look. Check box columns give no text. Row and column must be valid, as the
// callers ensure.
QString DataSetModel::cellText(int row, int column) const
{
    const GridColumn& gc = m_columns[column];
    if (gc.text)
        return gc.text(m_ds->recordAt(row), row);
    const int fi = fieldOfColumn(column);
    if (fi < 0 || isBoolColumn(column))
        return {};
    const FieldInfo& f = m_ds->field(fi);
    if (!gc.displayFormat.isEmpty() && !f.getText)
        return formatValue(m_ds->valueAt(row, fi), f.def.type, gc.displayFormat);
    if (f.getText || (gc.look == ValueLook::Auto && !f.displayFormat.isEmpty()))
        return m_ds->displayTextAt(row, fi);
    return FormatLook(m_ds->valueAt(row, fi), gc.look, f.def.type);
}

Qt::Alignment DataSetModel::cellAlignment(int column) const
{
    // An alignment of zero means none was set, and the column's look and field type decide.
    if (m_columns[column].alignment)
        return m_columns[column].alignment;
    if (m_columns[column].look == ValueLook::Flag)
        return Qt::AlignCenter;
    if (columnField(column).numeric)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (isBoolColumn(column))
        return Qt::AlignCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Layers the style: blocked first, then the mark's background, then the hook, which sees both in
// st and can override them. Needs a valid index and an open data set.
CellStyle DataSetModel::styleOf(const QModelIndex& index) const
{
    const int row = index.row();
    const bool marked = isMarked(row);
    const bool current = row == m_ds->currentRow();
    StyleCache& c = t_styleCache;
    if (c.model == this && c.row == row && c.column == index.column() && c.version == m_ds->dataVersion()
        && c.marked == marked && c.current == current)
        return c.style;
    CellStyle st;
    if (const int blocked = blockedFieldIndex(); blocked >= 0 && valueAsInteger(m_ds->valueAt(row, blocked)) != 0) {
        QFont f;
        f.setStrikeOut(true);
        st.font = f;
        st.foreground = QColor(Qt::gray);
    }
    if (marked)
        st.background = m_markedColor;
    if (m_styleHook) {
        CellInfo info{row, index.column(), &m_columns[index.column()], m_ds->recordAt(row), current, marked};
        m_styleHook(info, st);
    }
    // Stored after the hook has returned, so a hook that throws leaves the previous entry intact
    // under its own key.
    c = StyleCache{this, row, index.column(), m_ds->dataVersion(), marked, current, st};
    return st;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // An index may be older than the last change of the rows, so its position is checked against
    // the present counts.
    if (!index.isValid() || !m_ds || !m_ds->isActive() || index.row() >= m_ds->recordCount()
        || index.column() >= m_columns.size())
        return {};
    const int row = index.row();
    const int col = index.column();
    const GridColumn& gc = m_columns[col];
    const int fi = fieldOfColumn(col);
    try {
        switch (role) {
        case Qt::DisplayRole:
            if (!gc.text && (fi < 0 || isBoolColumn(col)))
                return {};
            return cellText(row, col);
        case Qt::EditRole: {
            if (fi < 0)
                return {};
            const QVariant v = m_ds->valueAt(row, fi);
            if (isNullish(v))
                return {};
            // Qt's standard editors do not know Decimal, so it is handed over as a double.
            // ValueRole gives the value unconverted.
            if (valueKind(v) == ValueKind::Decimal)
                return v.value<Decimal>().toDouble();
            return v;
        }
        case ValueRole:
            return fi < 0 ? QVariant() : m_ds->valueAt(row, fi);
        case Qt::CheckStateRole:
            if (!isBoolColumn(col))
                return {};
            return valueAsInteger(m_ds->valueAt(row, fi)) != 0 ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int(cellAlignment(col));
        case Qt::FontRole: {
            const CellStyle st = styleOf(index);
            // An empty QVariant makes the view fall back to its own font; the two colour roles do
            // the same.
            return st.font ? QVariant(*st.font) : QVariant();
        }
        case Qt::ForegroundRole: {
            const CellStyle st = styleOf(index);
            return st.foreground.isValid() ? QVariant(st.foreground) : QVariant();
        }
        case Qt::BackgroundRole: {
            const CellStyle st = styleOf(index);
            return st.background.isValid() ? QVariant(st.background) : QVariant();
        }
        case BookmarkRole:
            return QVariant::fromValue(m_ds->bookmarkAt(row));
        case MarkedRole:
            return isMarked(row);
        case FieldNameRole:
            return gc.field;
        default:
            return {};
        }
    } catch (const DataSetError&) {
        // Exceptions must not pass through Qt's view code, so a failed read becomes an empty cell.
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    const GridColumn& gc = m_columns[section];
    switch (role) {
    case Qt::DisplayRole:
        return gc.title;
    case Qt::ForegroundRole:
        return gc.titleColor.isValid() ? QVariant(gc.titleColor) : QVariant();
    case FieldNameRole:
        return gc.field;
    case SortStateRole:
        return m_ds && !gc.field.isEmpty() ? m_ds->sortState(gc.field) : 0;
    // The column's place in the sort, from 1, or 0 when it is not sorted by. With a sort by name
    // and then date, the date column gives 2.
    case SortOrderRole: {
        if (!m_ds || gc.field.isEmpty())
            return 0;
        const auto& sort = m_ds->sort();
        for (int i = 0; i < sort.size(); ++i)
            if (sort[i].field.compare(gc.field, Qt::CaseInsensitive) == 0)
                return i + 1;
        return 0;
    }
    default:
        return {};
    }
}

// Gathers in one call what data() gives role by role, using the same helpers so both agree. After
// a failed read the cell keeps what was filled before the error; if the text fails, the alignment
// stays and the style is the default.
CellView DataSetModel::cellView(const QModelIndex& index) const
{
    CellView cell;
    if (!index.isValid() || !m_ds || !m_ds->isActive() || index.row() >= m_ds->recordCount()
        || index.column() >= m_columns.size())
        return cell;
    const int row = index.row();
    const int col = index.column();
    try {
        cell.alignment = cellAlignment(col);
        cell.checkBox = isBoolColumn(col);
        if (cell.checkBox)
            cell.checked = valueAsInteger(m_ds->valueAt(row, fieldOfColumn(col))) != 0;
        else
            cell.text = cellText(row, col);
        cell.style = styleOf(index);
    } catch (const DataSetError&) {
    }
    return cell;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    const int fi = fieldOfColumn(col);
    // A stored field the client fills itself (no calculation) takes typed values too.
    const FieldInfo* f = fi >= 0 ? &m_ds->field(fi) : nullptr;
    // The grid, the column and the field can each forbid editing. Other calculated kinds stay
    // closed because typing would not be their source of values.
    const bool editable = !m_readOnly && f && !m_columns[col].readOnly && !f->readOnly
        && (f->kind == FieldKind::Data || (f->kind == FieldKind::InternalCalc && !f->calc));
    if (editable) {
        // A check box column is toggled in place, so it gets the checkable flag instead of one
        // that would open an editor.
        if (isBoolColumn(col))
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() holds the editing rules, and since it requires a field, fi below is valid.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const int fi = fieldOfColumn(index.column());
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    const FieldInfo& f = m_ds->field(fi);
    // Blank text clears a field to null, except in a String field, where it is stored as typed.
    if (valueKind(v) == ValueKind::Text && v.toString().trimmed().isEmpty() && f.def.type != FieldType::String)
        v = nullValue();
    else if (valueKind(v) == ValueKind::Text && f.isNumeric()) {
        const auto n = parseTypedNumber(v.toString());
        if (!n) {
            emit editRejected(QStringLiteral("\"%1\" не число").arg(v.toString()));
            return false;
        }
        // Ten fixed decimals round away the binary tail of the double before it becomes a decimal:
        // 0.1 goes in as "0.1000000000".
        v = f.def.type == FieldType::Bcd ? decimalValue(*Decimal::fromString(QString::number(*n, 'f', 10)))
                                         : QVariant(*n);
    }
    try {
        // The data set writes to its current record, so the cursor must reach the edited row
        // before edit(). Record numbers start at 1, rows at 0: row 4 is record 5.
        if (m_ds->currentRow() != index.row())
            m_ds->setRecNo(index.row() + 1);
        m_ds->edit();
        m_ds->setValue(fi, v);
    } catch (const DataSetError& e) {
        // Refusals by the data set, from moving the cursor to setting the value, reach the user
        // through editRejected, and false tells the view that nothing was accepted.
        emit editRejected(e.text());
        return false;
    }
    return true;
}

} // namespace qrt::client
