/*
 * Lets the user put a rule's templates in order and writes that order to the server. The order
 * lives in list, whose entries and selected run in parallel, while the list widget is a view of
 * it. Up and Down go the same way: fromWidget() takes over the selection, BJSortList changes the
 * order, toWidget() redraws. SortAPOpers() loads, runs the dialog and reports true after save()
 * succeeded.
 */
#include "uAPSort.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ServerAccess.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

TAPSort::TAPSort()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TAPSort"));
    setWindowTitle(QStringLiteral("Порядок создания"));
    resize(360, 420);
    auto* toolBar = new QToolBar(this);
    aUp = toolBar->addAction(QStringLiteral("Вверх"));
    aDown = toolBar->addAction(QStringLiteral("Вниз"));
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbItems->setDragDropMode(QAbstractItemView::InternalMove);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // A failed save closes the dialog as rejected, so the caller gets false.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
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
    connect(lbItems, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // After a drag the widget holds the new order while each item still carries its old index into
    // list.entries. With A, B, C and C dragged to the top the indexes read 2, 0, 1, giving C, A,
    // B; toWidget() then renumbers them 0, 1, 2.
    connect(lbItems->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        QList<BJSortEntry> moved;
        for (int i = 0; i < lbItems->count(); ++i)
            moved.append(list.entries.value(lbItems->item(i)->data(Qt::UserRole).toInt()));
        list.entries = moved;
        fromWidget();
        toWidget();
    });
}

void TAPSort::fromWidget()
{
    list.selected.clear();
    for (int i = 0; i < lbItems->count(); ++i)
        list.selected.append(lbItems->item(i)->isSelected());
}

void TAPSort::toWidget()
{
    {
        // Clearing and reselecting would otherwise fire itemSelectionChanged, and so
        // updateButtons(), on a half-filled list; one call follows the block.
        const QSignalBlocker block(lbItems);
        lbItems->clear();
        for (int i = 0; i < list.entries.size(); ++i) {
            auto* row = new QListWidgetItem(list.entries.at(i).name, lbItems);
            row->setData(Qt::UserRole, i);
            row->setSelected(list.selected.value(i));
        }
    }
    updateButtons();
}

// A selected first row has nowhere to go up, and a selected last row nowhere to go down.
void TAPSort::updateButtons()
{
    const int n = lbItems->count();
    const bool firstSelected = n > 0 && lbItems->item(0)->isSelected();
    const bool lastSelected = n > 0 && lbItems->item(n - 1)->isSelected();
    aUp->setEnabled(n > 0 && !firstSelected);
    aDown->setEnabled(n > 0 && !lastSelected);
}

void TAPSort::load(int ruleId)
{
    ClientDataSet rows;
    OpenAPList(rows, QStringLiteral("dsAPOIList"), {{u"@id_AP_Obj", ruleId}});
    list = {};
    rows.forEachRow([this](const RecordRef& r) {
        BJSortEntry e;
        e.item = int(r.asInteger(u"id_ObjItem"));
        e.name = r.asString(u"OpName");
        list.entries.append(e);
        list.selected.append(false);
    });
    toWidget();
}

// Writes positions from 0 in one transaction: items 12, 5, 9 are sent as (12, 0), (5, 1), (9, 2).
bool TAPSort::save()
{
    try {
        RunAPTrans([this] {
            for (int i = 0; i < list.entries.size(); ++i)
                CallServer(QStringLiteral("APOperSort"), {list.entries.at(i).item, i});
        });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

bool SortAPOpers(int ruleId)
{
    TAPSort dlg;
    dlg.load(ruleId);
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qrt::client
