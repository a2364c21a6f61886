/*
 * Lets the user reorder the siblings of one budget tree level and stores the result as order
 * numbers. The order is held twice, in BJSortList and in the list widget: load fills the first,
 * and toWidget rebuilds the second from it. A button reads the selection back with fromWidget,
 * changes the list and redraws, while a drag goes the other way and rebuilds the entries from the
 * widget. Saving reads the list alone, so a change made in the widget has to reach it first.
 */
#include "uBJSort.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

// Walking upwards in index lets a selected block move as one: with B and C selected in A B C, B
// swaps with A, then C finds A above it and swaps too, giving B C A. A block already at the top
// stays put, because its first entry is not visited and the next ones see a selected neighbour
// above.
void BJSortList::moveUp()
{
    for (int i = 1; i < entries.size(); ++i)
        if (selected.value(i) && !selected.value(i - 1)) {
            entries.swapItemsAt(i, i - 1);
            selected.swapItemsAt(i, i - 1);
        }
}

// The mirror of moveUp, walked backwards for the same reason: A and B selected in A B C give A C
// B, then C A B.
void BJSortList::moveDown()
{
    for (int i = int(entries.size()) - 2; i >= 0; --i)
        if (selected.value(i) && !selected.value(i + 1)) {
            entries.swapItemsAt(i, i + 1);
            selected.swapItemsAt(i, i + 1);
        }
}

void BJSortList::sortByName()
{
    QList<std::pair<BJSortEntry, bool>> rows;
    for (int i = 0; i < entries.size(); ++i)
        rows.append({entries.at(i), selected.value(i)});
    // The selection travels in the pair with its entry, and the stable sort leaves names that
    // differ only in case in their previous order.
    std::stable_sort(rows.begin(), rows.end(),
        [](const auto& a, const auto& b) { return a.first.name.compare(b.first.name, Qt::CaseInsensitive) < 0; });
    entries.clear();
    selected.clear();
    for (const auto& [e, s] : rows) {
        entries.append(e);
        selected.append(s);
    }
}

void BJSortList::dropOnto(int target)
{
    if (target < 0 || target >= entries.size())
        return;
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
        if (!selected.value(i) || i == target)
            continue;
        const BJSortEntry e = entries.takeAt(i);
        selected.removeAt(i);
        // The index counts after the removal: A alone dropped on 2 in A B C D leaves B C D and
        // goes in at 2, giving B C A D.
        const int to = std::min(target, int(entries.size()));
        entries.insert(to, e);
        selected.insert(to, true);
    }
}

QStringList BJSortList::names() const
{
    QStringList out;
    for (const BJSortEntry& e : entries)
        out << e.name;
    return out;
}

TBJSort::TBJSort()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TBJSort"));
    setWindowTitle(QStringLiteral("Сортировка"));
    resize(360, 420);
    auto* toolBar = new QToolBar(this);
    aUp = toolBar->addAction(QStringLiteral("Вверх"));
    aDown = toolBar->addAction(QStringLiteral("Вниз"));
    aAlpha = toolBar->addAction(QStringLiteral("По алфавиту"));
    for (QAction* a : {aUp, aDown, aAlpha})
        a->setToolTip(a->text());
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbItems->setDragDropMode(QAbstractItemView::InternalMove);
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        // A failed write was shown; the caller keeps the old order.
        if (save())
            accept();
        else
            reject();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(lbItems, 1);
    layout->addWidget(box);

    const auto act = [this](void (BJSortList::*move)()) {
        fromWidget();
        (list.*move)();
        toWidget();
    };
    connect(aUp, &QAction::triggered, this, [act] { act(&BJSortList::moveUp); });
    connect(aDown, &QAction::triggered, this, [act] { act(&BJSortList::moveDown); });
    connect(aAlpha, &QAction::triggered, this, [act] { act(&BJSortList::sortByName); });
    connect(lbItems, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(lbItems->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // The list's own move (a drag): the entries follow the rows' texts' holders.
        QList<BJSortEntry> moved;
        // UserRole still holds the position from before the drag: C dragged to the front of A B C
        // gives the roles 2, 0, 1, which pick the entries C, A, B.
        for (int i = 0; i < lbItems->count(); ++i)
            moved.append(list.entries.value(lbItems->item(i)->data(Qt::UserRole).toInt()));
        list.entries = moved;
        // The selection is read in the new row order to match the entries just rebuilt; toWidget
        // then renumbers the roles, which the next drag depends on.
        fromWidget();
        toWidget();
    });
}

void TBJSort::fromWidget()
{
    list.selected.clear();
    for (int i = 0; i < lbItems->count(); ++i)
        list.selected.append(lbItems->item(i)->isSelected());
}

void TBJSort::toWidget()
{
    // With the widget's signals blocked, refilling it does not run updateButtons on a half-built
    // list, hence the explicit call at the end.
    const QSignalBlocker block(lbItems);
    lbItems->clear();
    for (int i = 0; i < list.entries.size(); ++i) {
        auto* row = new QListWidgetItem(list.entries.at(i).name, lbItems);
        row->setData(Qt::UserRole, i);
        row->setSelected(list.selected.value(i));
    }
    for (int i = 0; i < list.entries.size(); ++i)
        if (list.selected.value(i)) {
            // NoUpdate moves only the current row; a plain setCurrentRow would reduce a multiple
            // selection to this one row.
            lbItems->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            break;
        }
    updateButtons();
}

void TBJSort::load(int item, int section)
{
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsLstOrder"));
    rows.setParam(u"@id_BJ_Item", item);
    rows.setParam(u"@id_BJ_Tree", section);
    rows.open();
    list = {};
    int current = -1;
    rows.forEachRow([&](const RecordRef& r) {
        BJSortEntry e;
        e.item = isNullish(r.value(u"id_BJ_Item")) ? -1 : int(r.asInteger(u"id_BJ_Item"));
        e.section = isNullish(r.value(u"id_BJ_Tree")) ? -1 : int(r.asInteger(u"id_BJ_Tree"));
        e.name = r.asString(u"Name");
        // The caller passes -1 for the id it does not use, and sections also carry -1 as their
        // item, so the tests above 0 keep these from matching.
        if ((item > 0 && e.item == item) || (section > 0 && e.section == section))
            current = int(list.entries.size());
        list.entries.append(e);
        list.selected.append(false);
    });
    if (current >= 0)
        list.selected[current] = true;
    toWidget();
    lbItems->setFocus();
}

void TBJSort::updateButtons()
{
    // The buttons follow the current row, not the selection: of three rows, the first allows only
    // down, the last only up, the middle both; a single row allows neither.
    const int n = lbItems->count();
    const int row = lbItems->currentRow();
    aDown->setEnabled(n > 0 && row >= 0 && row < n - 1);
    aUp->setEnabled(n > 0 && row > 0);
    aAlpha->setEnabled(n > 0);
}

bool TBJSort::save()
{
    try {
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [this] {
                // The whole level is renumbered from 0, moved or not. An entry with an item id is
                // written as an item even if it has a section id too, and an exception from one
                // call skips the remaining ones.
                for (int i = 0; i < list.entries.size(); ++i) {
                    const BJSortEntry& e = list.entries.at(i);
                    if (e.item > 0)
                        CallServer(QStringLiteral("BJ_ItemSetOrdNum"), {e.item, i});
                    else
                        CallServer(QStringLiteral("BJ_TreeSetOrdNum"), {e.section, i});
                }
            });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

bool SortBJSiblings(int item, int section)
{
    TBJSort dlg;
    dlg.load(item, section);
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qrt::client
