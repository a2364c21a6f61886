/*
 * Copies a journal grid into a snapshot and shows it in a window of its own as a tree with totals,
 * grouped by a column if the user wants. LoadFromGrid fills m_columns and m_rows, and the later
 * work needs only these, not the grid. Each choice in the combo makes groupBy rebuild the whole
 * model from the snapshot. The model's data rows carry their index in m_rows, by which a double
 * click finds the operation and opens it read-only. The rows must therefore stay unchanged while
 * the model shows them.
 */
#include "uArcAnaliz.h"

#include "ActionGuard.h"
#include "ArcEditors.h"
#include "DataGrid.h"
#include "PrgForm.h"
#include "RegistrySettings.h"
#include "ValueFormats.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <map>

namespace qrt::client {

namespace {

// Holds a row's index in m_rows; Qt::UserRole itself is taken by the cell's number.
constexpr int kRowRole = Qt::UserRole + 1;
constexpr const char* kFormKey = "TArcAnaliz";

// Labelled group sums of the fields the analysis names.
const std::map<QString, QString>& sumLabels()
{
    // The keys are in lower case because groupSums lowers the field name before the lookup. A
    // summed field without an entry still gets its column total, but no part in the group's
    // caption.
    static const std::map<QString, QString> labels{{QStringLiteral("worksum"), QStringLiteral("Сумма для расчета")},
        {QStringLiteral("operratedeltacrn"), QStringLiteral("Курс. разн")},
        {QStringLiteral("opertotaldeltacrn"), QStringLiteral("Прибыль")},
        {QStringLiteral("amountoper"), QStringLiteral("Кол-во")}, {QStringLiteral("summoper"), QStringLiteral("Сумма")},
        {QStringLiteral("summsys"), QStringLiteral("Зачтено")},
        {QStringLiteral("opersumcalced"), QStringLiteral("Эквивалент")},
        {QStringLiteral("priceinv"), QStringLiteral("Себест.")}};
    return labels;
}

QString money(double v)
{
    return FormatSum(v);
}

QStandardItem* sumItem(double v)
{
    auto* item = new QStandardItem(money(v));
    item->setData(v, Qt::UserRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void setBold(QStandardItem* item)
{
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
}

} // namespace

TArcAnaliz::TArcAnaliz(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QString::fromLatin1(kFormKey));
    // Closing destroys the window, and the destructor then saves its position.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Суммы операций"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Группировать по:"), this));
    m_group = new QComboBox(this);
    top->addWidget(m_group, 1);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    top->addWidget(close);
    layout->addLayout(top);
    m_model = new QStandardItemModel(this);
    m_view = new QTreeView(this);
    m_view->setModel(m_model);
    m_view->setSortingEnabled(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_view, 1);
    m_count = new QLabel(this);
    layout->addWidget(m_count);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Item 0 is "(без группировки)", so item 1 stands for column 0 and item 0 gives -1, no
    // grouping.
    connect(m_group, &QComboBox::currentIndexChanged, this, [this](int i) { groupBy(i - 1); });
    connect(m_view, &QTreeView::doubleClicked, this, [this] { ActionGuard::run([this] { openCurrent(); }); });
    resize(800, 500);
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + QString::fromLatin1(kFormKey));
}

TArcAnaliz::~TArcAnaliz()
{
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + QString::fromLatin1(kFormKey));
}

void TArcAnaliz::LoadFromGrid(const DataGrid* grid)
{
    WaitCursor wait;
    // Takes the progress display down on every way out, the early return and an exception
    // included.
    const auto hide = qScopeGuard([] { HideProgress(); });
    m_columns.clear();
    m_rows.clear();
    const ClientDataSet* ds = grid->dataSet();
    const QHeaderView* header = grid->view()->horizontalHeader();
    const auto& columns = grid->model()->columns();
    ShowProgress(this, 0, header->count(), QStringLiteral("Копирование структуры данных"));
    std::vector<int> fields;
    std::vector<int> texts; // the grid column of each snapshot column
    // Walks the header in visual order, so the snapshot keeps the columns as the user has arranged
    // them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        const GridColumn& col = columns.at(c);
        const int fi = col.field.isEmpty() ? -1 : ds->fieldIndex(col.field);
        // Hidden columns and those without a field in the data set are left out, so snapshot
        // indexes differ from grid ones; fields and texts map them back.
        if (grid->view()->isColumnHidden(c) || fi < 0)
            continue;
        // The first bar parts the band from the caption: "Сумма|Зачтено" has it at 5, giving the
        // band "Сумма" and the caption "Зачтено". Without a bar the whole title is the caption.
        const qsizetype bar = col.title.indexOf(u'|');
        // Only sums add up: integers (ids, counts) and flags are shown, never summed.
        const FieldType type = ds->field(fi).def.type;
        const ValueLook look = col.look == ValueLook::Auto ? LookOfType(type) : col.look;
        const bool summed = look == ValueLook::Sum || look == ValueLook::Quantity;
        m_columns.push_back({col.field, bar < 0 ? QString() : col.title.left(bar),
            bar < 0 ? col.title : col.title.mid(bar + 1), summed});
        fields.push_back(fi);
        texts.push_back(c);
    }
    // A closed data set leaves the snapshot without rows, and neither the combo nor the model is
    // filled.
    if (!ds->isActive())
        return;
    const int n = ds->recordCount();
    m_rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        if (r % 500 == 0)
            ShowProgress(this, r, n, QStringLiteral("Копирование данных"));
        const RecordRef rec = ds->recordAt(r);
        Row row;
        row.id = int(rec.asInteger(u"id_Oper"));
        // A host's data set may lack these two fields; its rows then count as not mirrored and of
        // kind 0.
        row.mirror = ds->hasField(u"is_Mirr") && rec.asBoolean(u"is_Mirr");
        row.kind = ds->hasField(u"OperVid") ? int(rec.asInteger(u"OperVid")) : 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            // The journal's own text where its column has one (the visa's
            // check mark, signed profits), else the look of the value.
            const GridColumn& col = columns.at(texts[i]);
            const FieldInfo& f = ds->field(fields[i]);
            const QVariant v = rec.value(fields[i]);
            // Columns that are not summed get a 0, so numbers, texts and m_columns share one
            // index.
            row.numbers.push_back(m_columns[i].number ? valueAsFloat(v) : 0);
            if (col.text)
                row.texts << col.text(rec, r);
            else if (f.getText)
                row.texts << ds->displayTextAt(r, fields[i]);
            else
                row.texts << FormatLook(v, col.look, f.def.type);
        }
        m_rows.push_back(std::move(row));
    }
    ShowProgress(this, 0, 0, QStringLiteral("Создание таблицы"));
    // Refilling the combo changes its current index, and unblocked signals would run groupBy on a
    // half-filled list. The one call needed is made explicitly below.
    const QSignalBlocker block(m_group);
    m_group->clear();
    m_group->addItem(QStringLiteral("(без группировки)"));
    for (const Column& c : m_columns)
        m_group->addItem(c.band.isEmpty() ? c.caption : c.band + QStringLiteral(": ") + c.caption);
    groupBy(-1);
}

QString TArcAnaliz::groupSums(const std::vector<const Row*>& rows) const
{
    QStringList parts;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        // Builds a caption part only for a summed column that also has a label: rows of 100 and 50
        // in "SummOper" give "Сумма=" with the formatted 150. No such column gives an empty text,
        // without brackets.
        const auto label = sumLabels().find(m_columns[i].field.toLower());
        if (!m_columns[i].number || label == sumLabels().end())
            continue;
        double sum = 0;
        for (const Row* r : rows)
            sum += r->numbers[i];
        parts << label->second + QStringLiteral("=") + money(sum);
    }
    return parts.isEmpty() ? QString() : QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

void TArcAnaliz::fillRows(const std::vector<const Row*>& rows, QStandardItem* parent, bool grouped)
{
    for (const Row* r : rows) {
        QList<QStandardItem*> items;
        // The empty first cell keeps the row in step with the headers, whose first column then
        // belongs to the group names.
        if (grouped)
            items << new QStandardItem;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            auto* item = new QStandardItem(r->texts[int(i)]);
            if (m_columns[i].number) {
                item->setData(r->numbers[i], Qt::UserRole);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            items << item;
        }
        // The rows point into m_rows, so the pointer difference is the index. It is set on each
        // cell, the empty group cell included, since openCurrent reads it from column 0.
        for (QStandardItem* item : std::as_const(items))
            item->setData(int(r - m_rows.data()), kRowRole);
        parent->appendRow(items);
    }
}

QList<QStandardItem*> TArcAnaliz::sumsRow(const std::vector<const Row*>& rows, bool grouped) const
{
    QList<QStandardItem*> items;
    // Same leading cell as in fillRows; the caller writes the group's caption into it.
    if (grouped)
        items << new QStandardItem;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i].number) {
            items << new QStandardItem;
            continue;
        }
        double sum = 0;
        for (const Row* r : rows)
            sum += r->numbers[i];
        items << sumItem(sum);
    }
    for (QStandardItem* item : std::as_const(items))
        setBold(item);
    return items;
}

void TArcAnaliz::groupBy(int column)
{
    // Clearing also removes the header labels, so they are set anew below.
    m_model->clear();
    // Grouped, the group names have a column of their own ahead of the
    // journal's (the first of those may be a narrow one).
    const bool grouped = column >= 0 && column < int(m_columns.size());
    QStringList titles;
    if (grouped)
        titles << QStringLiteral("Группа");
    for (const Column& c : m_columns)
        titles << (c.band.isEmpty() ? c.caption : c.band + u'\n' + c.caption);
    m_model->setHorizontalHeaderLabels(titles);
    std::vector<const Row*> all;
    for (const Row& r : m_rows)
        all.push_back(&r);
    QStandardItem* root = m_model->invisibleRootItem();
    // The pointers collected above refer to elements of m_rows and serve only during this call.
    if (!grouped) {
        fillRows(all, root, false);
    } else {
        // Groups are formed by the shown text, not the value, so values that look alike fall
        // together. The map orders them as text: "10" comes before "9".
        std::map<QString, std::vector<const Row*>> groups;
        for (const Row* r : all)
            groups[r->texts[column]].push_back(r);
        for (const auto& [value, rows] : groups) {
            // The heading row carries the group's sums in the columns and again, labelled, in its
            // caption. A group of empty texts has only the count and the sums there, and trimmed()
            // removes the leading space.
            QList<QStandardItem*> head = sumsRow(rows, true);
            head.first()->setText(
                QStringLiteral("%1 (%2) %3").arg(value).arg(rows.size()).arg(groupSums(rows)).trimmed());
            root->appendRow(head);
            // The group's rows hang on its first cell, as a tree view shows only the children of
            // column 0.
            fillRows(rows, head.first(), true);
        }
    }
    // Summed over the snapshot rows and not over the group headings, so nothing is counted twice.
    QList<QStandardItem*> footer = sumsRow(all, grouped);
    for (QStandardItem* item : std::as_const(footer))
        item->setBackground(QColor(255, 255, 192));
    // Ungrouped, the first column may be a summed one; its total then stays and the word is left
    // out.
    if (!footer.isEmpty() && footer.first()->text().isEmpty())
        footer.first()->setText(QStringLiteral("Итого"));
    root->appendRow(footer);
    // Keeps widths between 60 and 180: a hint of 300 gives 180, one of 40 gives 60.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, std::min(180, std::max(60, m_view->header()->sectionSizeHint(c))));
    // Set after the loop, which would hold the long group captions to 180.
    if (grouped)
        m_view->setColumnWidth(0, 260);
    m_count->setText(QStringLiteral("Всего записей: %1").arg(m_rows.size()));
}

void TArcAnaliz::openCurrent()
{
    const QModelIndex index = m_view->currentIndex();
    // Group headings and the footer carry no row index, so a double click on them ends here.
    // Column 0 is asked whichever cell was clicked.
    const QVariant row = index.isValid() ? index.siblingAtColumn(0).data(kRowRole) : QVariant();
    if (!row.isValid() || row.toInt() < 0 || row.toInt() >= int(m_rows.size()))
        return;
    const Row& r = m_rows[size_t(row.toInt())];
    ArcOpenRequest request;
    request.id = r.id;
    request.mirror = r.mirror;
    request.readOnly = true;
    // Operations of kind 201 open no editor from here.
    if (r.kind == 201)
        return;
    OpenOperEditor(r.kind, this, request);
}

void ShowArcAnaliz(const DataGrid* grid, const QString& /*caption*/)
{
    // The window has no parent and deletes itself only on closing, so one that failed to load and
    // was never shown has to be deleted here.
    auto* window = new TArcAnaliz;
    try {
        window->LoadFromGrid(grid);
    } catch (...) {
        delete window;
        return;
    }
    window->show();
}

} // namespace qrt::client
