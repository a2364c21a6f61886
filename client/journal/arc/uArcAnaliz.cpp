#include "uArcAnaliz.h"

#include "ActionGuard.h"
#include "ArcEditors.h"
#include "DataGrid.h"
#include "PrgForm.h"
#include "RegistrySettings.h"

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

constexpr int kRowRole = Qt::UserRole + 1;
constexpr const char* kFormKey = "TArcAnaliz";

// Labelled group sums of the fields the analysis names.
const std::map<QString, QString>& sumLabels()
{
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
    return QString::number(v, 'f', 2);
}

} // namespace

TArcAnaliz::TArcAnaliz(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QString::fromLatin1(kFormKey));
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
    const auto hide = qScopeGuard([] { HideProgress(); });
    m_columns.clear();
    m_rows.clear();
    const ClientDataSet* ds = grid->dataSet();
    const QHeaderView* header = grid->view()->horizontalHeader();
    const auto& columns = grid->model()->columns();
    ShowProgress(this, 0, header->count(), QStringLiteral("Копирование структуры данных"));
    std::vector<int> fields;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        const GridColumn& col = columns.at(c);
        const int fi = col.field.isEmpty() ? -1 : ds->fieldIndex(col.field);
        if (grid->view()->isColumnHidden(c) || fi < 0)
            continue;
        const qsizetype bar = col.title.indexOf(u'|');
        m_columns.push_back({col.field, bar < 0 ? QString() : col.title.left(bar),
            bar < 0 ? col.title : col.title.mid(bar + 1), ds->field(fi).isNumeric()});
        fields.push_back(fi);
    }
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
        row.mirror = ds->hasField(u"is_Mirr") && rec.asBoolean(u"is_Mirr");
        row.kind = ds->hasField(u"OperVid") ? int(rec.asInteger(u"OperVid")) : 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldInfo& f = ds->field(fields[i]);
            const QVariant v = rec.value(fields[i]);
            if (m_columns[i].number) {
                row.numbers.push_back(valueAsFloat(v));
                row.texts << (isNullish(v) ? QString() : money(valueAsFloat(v)));
            } else if (f.def.type == FieldType::DateTime || f.def.type == FieldType::Date) {
                row.numbers.push_back(0);
                row.texts << (isNullish(v) ? QString()
                                           : formatValue(v, f.def.type, QStringLiteral("dd.mm.yyyy hh.nn")));
            } else if (f.def.type == FieldType::Boolean) {
                row.numbers.push_back(0);
                row.texts << (isNullish(v) ? QString()
                                           : (valueAsInteger(v) ? QStringLiteral("Да") : QStringLiteral("Нет")));
            } else {
                row.numbers.push_back(0);
                row.texts << ds->displayTextAt(r, fields[i]);
            }
        }
        m_rows.push_back(std::move(row));
    }
    ShowProgress(this, 0, 0, QStringLiteral("Создание таблицы"));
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

void TArcAnaliz::fillRows(const std::vector<const Row*>& rows, QStandardItem* parent)
{
    for (const Row* r : rows) {
        QList<QStandardItem*> items;
        for (size_t i = 0; i < m_columns.size(); ++i) {
            auto* item = new QStandardItem(r->texts[int(i)]);
            if (m_columns[i].number) {
                item->setData(r->numbers[i], Qt::UserRole);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            item->setData(int(r - m_rows.data()), kRowRole);
            items << item;
        }
        parent->appendRow(items);
    }
}

void TArcAnaliz::groupBy(int column)
{
    m_model->clear();
    QStringList titles;
    for (const Column& c : m_columns)
        titles << (c.band.isEmpty() ? c.caption : c.band + u'\n' + c.caption);
    m_model->setHorizontalHeaderLabels(titles);
    std::vector<const Row*> all;
    for (const Row& r : m_rows)
        all.push_back(&r);
    QStandardItem* root = m_model->invisibleRootItem();
    if (column < 0 || column >= int(m_columns.size())) {
        fillRows(all, root);
    } else {
        std::map<QString, std::vector<const Row*>> groups;
        for (const Row* r : all)
            groups[r->texts[column]].push_back(r);
        for (const auto& [value, rows] : groups) {
            QList<QStandardItem*> head;
            auto* title
                = new QStandardItem(QStringLiteral("%1 (%2) %3").arg(value).arg(rows.size()).arg(groupSums(rows)));
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            head << title;
            for (size_t i = 1; i < m_columns.size(); ++i)
                head << new QStandardItem;
            root->appendRow(head);
            fillRows(rows, title);
        }
    }
    QList<QStandardItem*> footer;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        auto* item = new QStandardItem;
        if (m_columns[i].number) {
            double sum = 0;
            for (const Row* r : all)
                sum += r->numbers[i];
            item->setText(money(sum));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setBackground(QColor(255, 255, 192));
        footer << item;
    }
    if (!footer.isEmpty() && footer.first()->text().isEmpty())
        footer.first()->setText(QStringLiteral("Итого"));
    root->appendRow(footer);
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, std::min(180, std::max(60, m_view->header()->sectionSizeHint(c))));
    m_count->setText(QStringLiteral("Всего записей: %1").arg(m_rows.size()));
}

void TArcAnaliz::openCurrent()
{
    const QModelIndex index = m_view->currentIndex();
    const QVariant row = index.isValid() ? index.siblingAtColumn(0).data(kRowRole) : QVariant();
    if (!row.isValid() || row.toInt() < 0 || row.toInt() >= int(m_rows.size()))
        return;
    const Row& r = m_rows[size_t(row.toInt())];
    ArcOpenRequest request;
    request.id = r.id;
    request.mirror = r.mirror;
    request.readOnly = true;
    if (r.kind == 201)
        return;
    OpenOperEditor(r.kind, this, request);
}

void ShowArcAnaliz(const DataGrid* grid, const QString& /*caption*/)
{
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
