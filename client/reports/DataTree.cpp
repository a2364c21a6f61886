#include "DataTree.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextDocument>
#include <QTreeView>

namespace qrt::client {

namespace {

const QString dtRowField = QStringLiteral("__row");
const QString dtLayoutName = QStringLiteral("Header");

QString dtKey(const QVariant& v)
{
    return isNullish(v) ? QString() : QString::number(valueAsInteger(v));
}

QString dtFormatted(const QVariant& v, const QString& format)
{
    if (isNullish(v))
        return {};
    const ValueKind k = valueKind(v);
    if (k == ValueKind::Date || k == ValueKind::DateTime)
        return formatDateTime(format, v.toDateTime());
    if (k == ValueKind::Decimal)
        return formatNumber(format, v.value<Decimal>());
    return formatNumber(format, valueAsFloat(v));
}

QIcon dtImage(int image)
{
    const QStyle* s = QApplication::style();
    switch (image) {
    case 0:
        return s->standardIcon(QStyle::SP_FileIcon);
    case 1:
        return s->standardIcon(QStyle::SP_FileDialogContentsView);
    case 2:
    case 3:
        return s->standardIcon(QStyle::SP_DirIcon);
    default:
        return {};
    }
}

void dtCollectNodes(const QAbstractItemModel& model, const QModelIndex& parent, QList<QModelIndex>& out)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex node = model.index(r, 0, parent);
        out.append(node);
        dtCollectNodes(model, node, out);
    }
}

} // namespace

QList<QModelIndex> TreeNodes(const QAbstractItemModel& model)
{
    QList<QModelIndex> out;
    dtCollectNodes(model, {}, out);
    return out;
}

TDataTree::TDataTree(QWidget* parent)
    : TBandedTree(parent)
{
    setShowBands(true);
    treeModel()->setSortRole(kTreeExportRole);
    view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    view()->setSelectionMode(QAbstractItemView::SingleSelection);
    view()->setAlternatingRowColors(false);
    footerHook = [this](int column) { return footerOf(column); };
    connect(view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& now) { emit nodeChanged(now.siblingAtColumn(0)); });

    m_menu = new QMenu(this);
    const auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
        return a;
    };
    aExpBranch = add("aExpBranch", QStringLiteral("Открыть ветку"), [this] { expandBranch(current(), true); });
    aClpsBranch = add("aClpsBranch", QStringLiteral("Закрыть ветку"), [this] { expandBranch(current(), false); });
    m_menu->addSeparator();
    aExpAll = add("aExpAll", QStringLiteral("Открыть все"), [this] { view()->expandAll(); });
    aClpsAll = add("aClpsAll", QStringLiteral("Закрыть все"), [this] { view()->collapseAll(); });
    m_extraEnd = m_menu->addSeparator();
    aExportBranch = add("aExportBranch", QStringLiteral("Экспортировать ветку"), [this] { exportBranch({}); });
    view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        updateMenu();
        m_menu->popup(view()->viewport()->mapToGlobal(pos));
    });
    updateMenu();
}

TDataTree::~TDataTree()
{
    if (!m_layoutKey.isEmpty())
        RegKey(m_layoutKey).setText(dtLayoutName, QString::fromLatin1(view()->header()->saveState().toBase64()));
}

void TDataTree::keepLayout(const QString& key)
{
    m_layoutKey = QString::fromLatin1(kRegRoot) + key;
    const RegKey k(m_layoutKey);
    if (k.hasValue(dtLayoutName))
        view()->header()->restoreState(QByteArray::fromBase64(k.value(dtLayoutName).toString().toLatin1()));
}

void TDataTree::bind(ClientDataSet* ds, const QString& nodeField, const QString& parentField, const QString& goodsField)
{
    m_ds = ds;
    m_nodeField = nodeField;
    m_parentField = parentField;
    m_goodsField = goodsField;
}

void TDataTree::setDataColumns(const QList<TreeBand>& bands, const QList<DataTreeColumn>& columns)
{
    m_dataColumns = columns;
    QList<TreeColumn> cols;
    for (const DataTreeColumn& c : columns)
        cols.append({c.caption, c.band, c.visible, false, !c.footerField.isEmpty()});
    cols.append({dtRowField, -1, false, false, false});
    setBands(bands);
    setColumns(cols);
}

QVariant TDataTree::footerOf(int column) const
{
    const QString& field = m_dataColumns.value(column).footerField;
    // Kopecks added exactly, never floats.
    Int128 kopecks = 0;
    if (m_ds && m_ds->isActive() && m_ds->hasField(field))
        for (int r = 0; r < m_ds->recordCount(); ++r)
            kopecks += Decimal::fromDouble(valueAsFloat(m_ds->recordAt(r).value(field)), 2).units();
    return decimalValue(Decimal(kopecks, 2));
}

void TDataTree::setColumnFormat(const QString& field, const QString& format)
{
    for (DataTreeColumn& c : m_dataColumns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.format = format;
}

int TDataTree::columnOf(const QString& field) const
{
    for (int c = 0; c < m_dataColumns.size(); ++c)
        if (m_dataColumns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDataTree::enableHeaderSort()
{
    QHeaderView* h = view()->header();
    h->setSectionsClickable(true);
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int column) {
        const Qt::SortOrder order = h->isSortIndicatorShown() && h->sortIndicatorSection() == column
                && h->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        if (column >= 0 && column < m_dataColumns.size())
            setSortField(m_dataColumns[column].field, order);
    });
}

void TDataTree::setSortField(const QString& field, Qt::SortOrder order)
{
    m_sortField = field;
    m_sortOrder = order;
    const int column = columnOf(field);
    QHeaderView* h = view()->header();
    h->setSortIndicatorShown(column >= 0);
    if (column < 0)
        return;
    h->setSortIndicator(column, order);
    treeModel()->sort(column, order);
}

void TDataTree::rebuild()
{
    QList<TreeFlatRow> rows;
    if (m_ds && m_ds->isActive()) {
        const int nodeCol = m_ds->fieldIndex(m_nodeField);
        const int parentCol = m_ds->fieldIndex(m_parentField);
        const int goodsCol = m_goodsField.isEmpty() ? -1 : m_ds->fieldIndex(m_goodsField);
        QList<int> fieldCols;
        for (const DataTreeColumn& c : m_dataColumns)
            fieldCols.append(m_ds->fieldIndex(c.field));
        rows.reserve(m_ds->recordCount());
        for (int i = 0; i < m_ds->recordCount(); ++i) {
            const RecordRef rec = m_ds->recordAt(i);
            if (rowShown && !rowShown(rec))
                continue;
            TreeFlatRow row;
            const QVariant goods = goodsCol >= 0 ? rec.value(goodsCol) : QVariant();
            // Goods rows carry -1 as their node key: their goods id names them.
            row.node = !isNullish(goods) ? QVariant(QStringLiteral("g") + dtKey(goods))
                                         : QVariant(dtKey(nodeCol >= 0 ? rec.value(nodeCol) : QVariant()));
            const QString parent = dtKey(parentCol >= 0 ? rec.value(parentCol) : QVariant());
            row.parent = parent == QStringLiteral("-1") ? QVariant() : QVariant(parent);
            for (int f : fieldCols)
                row.values.append(f >= 0 ? rec.value(f) : QVariant());
            row.values.append(i);
            rows.append(row);
        }
    }
    setFlatRows(rows);
    if (const int column = columnOf(m_sortField); column >= 0)
        treeModel()->sort(column, m_sortOrder);
    decorate({});
    updateMenu();
}

void TDataTree::decorate(const QModelIndex& parent)
{
    QStandardItemModel* model = treeModel();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex node = model->index(r, 0, parent);
        const int row = rowOf(node);
        if (row < 0)
            continue;
        const RecordRef rec = m_ds->recordAt(row);
        const bool top = !parent.isValid();
        const QColor colour = rowColour ? rowColour(rec, top) : QColor();
        for (int c = 0; c < m_dataColumns.size(); ++c) {
            QStandardItem* item = model->itemFromIndex(node.siblingAtColumn(c));
            if (!item)
                continue;
            if (!m_dataColumns[c].format.isEmpty()) {
                const QVariant v = item->data(kTreeExportRole);
                item->setText(dtFormatted(v, m_dataColumns[c].format));
                if (valueKind(v) != ValueKind::Date && valueKind(v) != ValueKind::DateTime)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (colour.isValid())
                item->setBackground(colour);
        }
        if (rowImage)
            model->itemFromIndex(node)->setIcon(dtImage(rowImage(rec, top)));
        decorate(node);
    }
}

int TDataTree::rowOf(const QModelIndex& node) const
{
    if (!node.isValid() || !m_ds || !m_ds->isActive())
        return -1;
    const QVariant v = nodeValue(node, int(m_dataColumns.size()));
    if (isNullish(v))
        return -1;
    const int row = v.toInt();
    return row >= 0 && row < m_ds->recordCount() ? row : -1;
}

QModelIndex TDataTree::current() const
{
    const QModelIndex c = view()->currentIndex();
    return c.isValid() ? c.siblingAtColumn(0) : QModelIndex();
}

void TDataTree::setCurrent(const QModelIndex& node)
{
    if (!node.isValid()) {
        view()->selectionModel()->clear();
        return;
    }
    view()->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QVariant TDataTree::value(const QModelIndex& node, const QString& field) const
{
    const int row = rowOf(node);
    if (row < 0 || !m_ds->hasField(field))
        return {};
    return m_ds->recordAt(row).value(field);
}

bool TDataTree::hasChildren(const QModelIndex& node) const
{
    return node.isValid() && treeModel()->rowCount(node) > 0;
}

TreeSpot TDataTree::spot(const QString& objectField, const QString& keyField) const
{
    TreeSpot s;
    const QModelIndex node = current();
    if (!node.isValid() || topLevelCount() == 0)
        return s;
    const QVariant object = value(node, objectField);
    const QVariant key = value(node, keyField);
    s.object = isNullish(object) ? -13 : valueAsInteger(object);
    s.parent = isNullish(key) || valueAsInteger(key) == -1 ? -13 : valueAsInteger(key);
    return s;
}

bool TDataTree::locate(const TreeSpot& spot, const QString& objectField, const QString& keyField)
{
    for (int r = 0; r < treeModel()->rowCount(); ++r)
        view()->collapse(treeModel()->index(r, 0));
    const QList<QModelIndex> nodes = TreeNodes(*treeModel());
    QModelIndex found;
    // The object itself first; the key only when the object is gone.
    const auto find = [&](const QString& field, qint64 wanted) {
        if (wanted == -13 || found.isValid())
            return;
        for (const QModelIndex& n : nodes) {
            const QVariant v = value(n, field);
            if (!isNullish(v) && valueAsInteger(v) == wanted) {
                found = n;
                return;
            }
        }
    };
    find(objectField, spot.object);
    find(keyField, spot.parent);
    if (!found.isValid()) {
        view()->selectionModel()->clear();
        return false;
    }
    for (QModelIndex p = found.parent(); p.isValid(); p = p.parent())
        view()->expand(p);
    view()->expand(found);
    view()->scrollTo(found);
    setCurrent(found);
    return true;
}

void TDataTree::collapseToFirst(bool makeCurrent)
{
    view()->collapseAll();
    if (topLevelCount() == 0)
        return;
    const QModelIndex first = treeModel()->index(0, 0);
    view()->scrollTo(first);
    view()->expand(first);
    if (makeCurrent)
        setCurrent(first);
}

void TDataTree::expandBranch(const QModelIndex& node, bool expand)
{
    if (!node.isValid())
        return;
    if (expand)
        view()->expandRecursively(node);
    else {
        QList<QModelIndex> nodes{node};
        dtCollectNodes(*treeModel(), node, nodes);
        for (const QModelIndex& n : nodes)
            view()->collapse(n);
    }
}

void TDataTree::addMenuActions(const QList<QAction*>& actions, bool atTop)
{
    if (atTop) {
        QAction* first = m_menu->actions().value(0);
        m_menu->insertActions(first, actions);
        m_menu->insertSeparator(first);
        return;
    }
    m_menu->insertActions(aExportBranch, actions);
    m_menu->insertSeparator(aExportBranch);
}

void TDataTree::updateMenu()
{
    const QModelIndex node = current();
    const bool children = hasChildren(node);
    aExpBranch->setEnabled(children);
    aClpsBranch->setEnabled(children && view()->isExpanded(node));
    aExportBranch->setEnabled(node.isValid());
    const bool rows = m_ds && m_ds->isActive() && !m_ds->isEmpty();
    aExpAll->setEnabled(rows);
    aClpsAll->setEnabled(rows);
}

QString TDataTree::exportAll(const QString& title) const
{
    return ExportTreeListToExcel(*this, title);
}

QString TDataTree::exportBranch(const QString& title) const
{
    const QModelIndex node = current();
    return node.isValid() ? ExportTreeListToExcel(*this, title, node) : QString();
}

void TDataTree::preview(const QString& title, bool landscape)
{
    QString html = QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=2><tr>")
                       .arg(title.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    QList<int> shown;
    const QHeaderView* h = view()->header();
    for (int v = 0; v < h->count(); ++v)
        if (const int c = h->logicalIndex(v); !h->isSectionHidden(c) && c < m_dataColumns.size())
            shown.append(c);
    for (int c : shown)
        html += QStringLiteral("<th>%1</th>").arg(m_dataColumns[c].caption.toHtmlEscaped());
    html += QStringLiteral("</tr>");
    std::function<void(const QModelIndex&, int)> rowsOf = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < treeModel()->rowCount(parent); ++r) {
            const QModelIndex node = treeModel()->index(r, 0, parent);
            html += QStringLiteral("<tr>");
            for (int c : shown) {
                QString text = node.siblingAtColumn(c).data().toString().toHtmlEscaped();
                if (c == shown.value(0))
                    text.prepend(QString(depth * 4, QChar(0xA0)));
                html += QStringLiteral("<td>%1</td>").arg(text);
            }
            html += QStringLiteral("</tr>");
            if (view()->isExpanded(node))
                rowsOf(node, depth + 1);
        }
    };
    rowsOf({}, 0);
    html += QStringLiteral("</table>");
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&html](QPrinter* pr) {
        QTextDocument doc;
        doc.setHtml(html);
        doc.print(pr);
    });
    ExecModal(dialog);
}

} // namespace qrt::client
