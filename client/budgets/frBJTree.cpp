#include "frBJTree.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

enum Role { KindRole = Qt::UserRole + 1, SectionRole, ItemRole };

constexpr int kControlRow = 4000;
const QString kAmountFormat = QStringLiteral("### ### ### ##0.00");

const char* const kCaptions[BJColumnCount] = {"Название", "На начало периода", "План", "Коррекция", "Итого", "Оплата",
    "Зачет", "Итого", "Отклонение от плана", "% выполнения плана"};

BJRowKind kindOf(const RecordRef& row)
{
    if (!isNullish(row.value(u"id_Acc")))
        return BJAccItem;
    if (!isNullish(row.value(u"id_ContrAgent")))
        return BJCAItem;
    if (!isNullish(row.value(u"id_BJ_Item")))
        return BJItem;
    return BJSection;
}

QString amount(const QVariant& v, bool percent = false)
{
    if (isNullish(v))
        return {};
    return percent ? QString::number(v.toDouble(), 'f', 2) : formatValue(v, FieldType::Float, kAmountFormat);
}

} // namespace

QVariant BJExecutionTotal(const QVariant& sPay, const QVariant& sOff)
{
    if (isNullish(sPay) && isNullish(sOff))
        return {};
    return (isNullish(sPay) ? 0.0 : sPay.toDouble()) + (isNullish(sOff) ? 0.0 : sOff.toDouble());
}

QVariant BJPercent(const QVariant& aPlan, const QVariant& trez, int orderNum)
{
    if (orderNum == kControlRow || isNullish(aPlan) || std::fabs(aPlan.toDouble()) < 0.005)
        return {};
    const double plan = aPlan.toDouble();
    return (plan - (isNullish(trez) ? 0.0 : trez.toDouble())) / plan * 100;
}

TfBJTree::TfBJTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fBJTree1"));
    tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    tree->setColumnCount(BJColumnCount);
    QStringList captions;
    for (const char* c : kCaptions)
        captions << QString::fromUtf8(c);
    tree->setHeaderLabels(captions);
    tree->setColumnWidth(BJName, 260);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
}

void TfBJTree::setColumnVisible(BJTreeColumn column, bool visible)
{
    tree->setColumnHidden(column, !visible);
}

void TfBJTree::OpenBudget(
    const QVariant& position, int mode, int budget, bool hideToolBar, const QVariant& side, int business)
{
    Q_UNUSED(hideToolBar);
    m_budget = budget;
    m_mode = mode;
    m_business = business;
    m_side = side;
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    const int pos = isNullish(position) ? -1 : position.toInt();
    if (pos > 0)
        LocateRow(kBJNoKey, pos);
    else if (pos != -1)
        LocateRow(-pos, kBJNoKey);
    // Without the budgets right the tree shows names only.
    TDM* dm = TDM::instance();
    if (dm && !dm->HasRight(Right::Budgets)) {
        for (int c = BJName + 1; c < BJColumnCount; ++c)
            tree->setColumnHidden(c, true);
        tree->setHeaderHidden(true);
    }
}

void TfBJTree::loadRows()
{
    tree->clear();
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBJTree"));
    rows.setParam(u"@id_BJ_Obj", m_budget);
    rows.setParam(u"@isDeb", m_side);
    rows.setParam(u"@Mode", m_mode);
    rows.setParam(u"@id_Oper", QVariant());
    rows.setParam(u"@DateRep", QVariant());
    rows.open();
    QHash<int, QTreeWidgetItem*> sections;
    QList<std::pair<QTreeWidgetItem*, int>> pending; // item and its parent section
    rows.forEachRow([&](const RecordRef& row) {
        auto* item = new QTreeWidgetItem;
        const BJRowKind kind = kindOf(row);
        const QVariant aPlan = row.value(u"APlan");
        const QVariant trez = row.value(u"Trez");
        item->setText(BJName, row.asString(u"Name"));
        item->setText(BJPlanIn, amount(row.value(u"PlanIn")));
        item->setText(BJPlanDelta, amount(row.value(u"PlanDelta")));
        item->setText(BJPlanCorrect, amount(row.value(u"PlanCorrect")));
        item->setText(BJAPlan, amount(aPlan));
        item->setText(BJSPay, amount(row.value(u"S_Pay")));
        item->setText(BJSOff, amount(row.value(u"S_Off")));
        item->setText(BJSSS, amount(BJExecutionTotal(row.value(u"S_Pay"), row.value(u"S_Off"))));
        item->setText(BJTrez, amount(trez));
        item->setText(BJPRC, amount(BJPercent(aPlan, trez, int(row.asInteger(u"OrderNum"))), true));
        for (int c = BJPlanIn; c < BJColumnCount; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(BJName, KindRole, int(kind));
        const int section = kind == BJSection ? int(row.asInteger(u"id_BJ_Tree")) : -2;
        item->setData(BJName, SectionRole, section);
        item->setData(BJName, ItemRole, kind == BJSection ? -2 : int(row.asInteger(u"id_BJ_Item")));
        if (kind == BJSection) {
            QFont bold = item->font(BJName);
            bold.setBold(true);
            for (int c = 0; c < BJColumnCount; ++c)
                item->setFont(c, bold);
            sections.insert(section, item);
        }
        pending.append({item, isNullish(row.value(u"PID")) ? 0 : int(row.asInteger(u"PID"))});
    });
    for (const auto& [item, parent] : pending) {
        if (QTreeWidgetItem* p = sections.value(parent))
            p->addChild(item);
        else
            tree->addTopLevelItem(item);
    }
}

void TfBJTree::LocateRow(int itemKey, int sectionKey)
{
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    if (itemKey < 0 && sectionKey < 0) {
        if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
            tree->setCurrentItem(first);
            tree->scrollToItem(first);
        }
        return;
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const int kind = item->data(BJName, KindRole).toInt();
        const bool match = kind == BJSection ? item->data(BJName, SectionRole).toInt() == sectionKey
                                             : item->data(BJName, ItemRole).toInt() == itemKey;
        if (match) {
            tree->setCurrentItem(item);
            tree->scrollToItem(item);
            return;
        }
    }
}

QTreeWidgetItem* TfBJTree::current() const
{
    return tree->currentItem();
}

BJRowKind TfBJTree::GetRowKind() const
{
    return current() ? BJRowKind(current()->data(BJName, KindRole).toInt()) : BJNoRow;
}

int TfBJTree::GetSectionKey() const
{
    return current() ? current()->data(BJName, SectionRole).toInt() : -2;
}

int TfBJTree::GetItemKey() const
{
    return current() ? current()->data(BJName, ItemRole).toInt() : -2;
}

QString TfBJTree::GetRowName() const
{
    return current() ? current()->text(BJName) : QString();
}

} // namespace qrt::client
