/*
 * Collects the distinct values of one field into a one-column data set of the window's own and
 * shows them in a read-only grid with a filter strip and an Excel button. ShowColumnValues checks
 * the source, then builds, fills and shows the window. The values are copied in fill, so later
 * changes of the source do not reach the list.
 */
#include "uValueList.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "GridFilter.h"
#include "ValueFormats.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

namespace {

const QString kEmptyText = QStringLiteral("пусто");

// A key under which equal values (texts without letter case) meet.
QString distinctKey(const QVariant& v)
{
    // The prefix keeps kinds apart: the text "5" gives "t:5", the number 5 gives "x:5". 17
    // significant digits tell any two doubles apart.
    switch (valueKind(v)) {
    case ValueKind::Empty:
    case ValueKind::Null:
    case ValueKind::Missing:
        return QStringLiteral("n");
    case ValueKind::Text:
        return QStringLiteral("t:") + foldText(v.toString());
    case ValueKind::Date:
    case ValueKind::DateTime:
        return QStringLiteral("d:") + v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        if (const auto n = numericValue(v))
            return QStringLiteral("x:") + QString::number(*n, 'g', 17);
        return QStringLiteral("o:") + v.toString();
    }
}

} // namespace

TfValueList::TfValueList(const QString& caption)
    : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    m_cds.setLogChanges(false);
    m_grid = new DataGrid(this);
    m_grid->setTitleButtons(true);
    m_grid->setReadOnly(true);
    m_grid->view()->setTextElideMode(Qt::ElideRight);
    m_filter = new TEhGridFilter(this);
    m_excel = new QPushButton(QStringLiteral("В Excel"), this);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_filter);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_excel);
    bottom->addStretch();
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(320, 420);

    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_excel, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { exportToExcel(); }); });
}

TfValueList::~TfValueList()
{
    // The QWidget base deletes the child widgets after this body, the grid before the filter
    // because it was created first. The filter therefore lets go of the grid while both still
    // exist.
    m_filter->SetDBGrid(nullptr);
}

void TfValueList::fill(const ClientDataSet& source, const QString& field)
{
    const int sfi = source.requireField(field);
    const FieldInfo& sf = source.field(sfi);
    FieldDef def;
    def.name = sf.def.name;
    // The list stores copied numbers and generates none, so a counter field becomes a plain
    // integer.
    def.type = sf.def.type == FieldType::AutoInc ? FieldType::Integer : sf.def.type;
    def.size = sf.def.size;
    def.scale = sf.def.scale;
    const bool isText = def.type == FieldType::String;
    const bool isFloat = def.type == FieldType::Float;
    // Only float and date fields bring their own format along; for other types a format set on the
    // source is ignored.
    const QString format
        = (isFloat || def.type == FieldType::DateTime || def.type == FieldType::Date) ? sf.displayFormat : QString();
    // The look of the field's kind for fields without a format of their own.
    const QString shown = format.isEmpty() ? LookFormat(ValueLook::Auto, def.type) : format;
    // A Null of a field that cannot hold the text "пусто" is kept as Null and shown so.
    if (!isText)
        m_cds.setTextHook(def.name, [shown, type = def.type](const RecordRef&, const QVariant& v) {
            return isNullish(v) ? kEmptyText : formatValue(v, type, shown);
        });
    if (!format.isEmpty())
        m_cds.setDisplayFormat(def.name, format);
    m_cds.createDataSet({def});

    QSet<QString> seen;
    for (int row = 0; row < source.recordCount(); ++row) {
        QVariant v = source.valueAt(row, sfi);
        if (isNullish(v)) {
            // A text field stores the word itself, so its Null rows and rows that really hold
            // "пусто" become one entry.
            v = isText ? QVariant(kEmptyText) : nullValue();
        } else if (isFloat && !sf.displayFormat.isEmpty()) {
            // Rounding comes before the key is made, so values that look alike at two decimals
            // meet: 1.001 and 1.004 both become 1, key "x:1", one row. A value whose text does not
            // parse back stays unrounded.
            if (const auto n = parseTypedNumber(formatNumber(QStringLiteral("0.00"), valueAsFloat(v))))
                v = *n;
        }
        // The first of equal values is the one kept: "Abc" followed by "ABC" leaves "Abc" in the
        // list.
        const QString key = distinctKey(v);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        m_cds.appendRecord({v});
    }
    m_cds.setSort({SortField{def.name, false, true}}, QStringLiteral("xxx"));
    m_cds.first();

    GridColumn column;
    column.field = def.name;
    column.title = sf.label();
    column.width = 260;
    column.displayFormat = shown;
    m_grid->setDataSet(&m_cds);
    m_grid->setColumns({column});
    m_grid->setTitleFilterVisible(true);
    m_filter->SetDBGrid(m_grid);
}

void TfValueList::exportToExcel()
{
    GridEhToExcel(*m_grid, QString());
}

TfValueList* ShowColumnValues(const ClientDataSet* source, const QString& field, const QString& caption)
{
    if (!source || !source->isActive() || !source->hasField(field))
        return nullptr;
    // An exception in fill or show destroys the window through the pointer. It is released only
    // once shown, and from then on closing it deletes it.
    auto window = std::make_unique<TfValueList>(caption);
    window->fill(*source, field);
    window->show();
    return window.release();
}

} // namespace qrt::client
