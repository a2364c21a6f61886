/*
 * Lets the user reorder the visible parameters of a business and stores the result.
 * SortExtDataNames calls load, which turns each parameter into a list item with its other fields
 * in item data roles, then runs the dialog. Until OK only the list widget changes, by the buttons
 * or by dragging. saveOrder then reads the items back and sends each one with its position.
 */
#include "uExtDataSort.h"

#include "OkCancelBox.h"
#include "ServerAccess.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "ServerTrans.h"
#include "WindowHost.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

namespace qrt::client {

namespace {

// Fields that travel with an item when it is moved; load writes them and items reads them back, so
// both must use the same roles.
enum Role { IdRole = Qt::UserRole, TypeRole, NumberRole, NeedSendRole };

} // namespace

TExtDataSort::TExtDataSort(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ExtDataSort"));
    setWindowTitle(QStringLiteral("Сортировка дополнительных параметров"));
    lbItems = new QListWidget(this);
    lbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbItems->setDragDropMode(QAbstractItemView::InternalMove);
    btnUp = new QPushButton(QStringLiteral("Вверх"), this);
    btnDown = new QPushButton(QStringLiteral("Вниз"), this);
    const OkCancelBox buttons = MakeOkCancelBox(this);
    btnOk = buttons.ok;
    auto* layout = new QGridLayout(this);
    layout->addWidget(lbItems, 0, 0, 3, 1);
    layout->addWidget(btnUp, 0, 1);
    layout->addWidget(btnDown, 1, 1);
    layout->addWidget(buttons.box, 3, 0, 1, 2);
    connect(btnUp, &QPushButton::clicked, this, &TExtDataSort::moveUp);
    connect(btnDown, &QPushButton::clicked, this, &TExtDataSort::moveDown);
    connect(lbItems, &QListWidget::itemSelectionChanged, this, &TExtDataSort::updateButtons);
    // Dragging can change which item is first or last without a selection change, so row moves are
    // watched too.
    connect(lbItems->model(), &QAbstractItemModel::rowsMoved, this, &TExtDataSort::updateButtons);
    updateButtons();
}

void TExtDataSort::load(int business)
{
    m_business = business;
    ClientDataSet cds;
    cds.setSource(ServerProviders());
    cds.setProviderName(QStringLiteral("dsExtDataDict"));
    cds.setParam(u"@id_business", business);
    cds.setParam(u"@Visible", true);
    cds.open();
    lbItems->clear();
    for (cds.first(); !cds.eof(); cds.next()) {
        auto* item = new QListWidgetItem(cds.asString(u"ParName"), lbItems);
        item->setData(IdRole, cds.value(u"id_Oper_ExtDataNames"));
        item->setData(TypeRole, int(cds.asInteger(u"Type")));
        item->setData(NumberRole, int(cds.asInteger(u"NumPrm")));
        item->setData(NeedSendRole, cds.asBoolean(u"NeedSend"));
    }
    updateButtons();
}

QList<TEDP> TExtDataSort::items() const
{
    QList<TEDP> out;
    for (int row = 0; row < lbItems->count(); ++row) {
        const QListWidgetItem* item = lbItems->item(row);
        out.append({item->data(IdRole), item->data(TypeRole).toInt(), item->data(NumberRole).toInt(), item->text(),
            item->data(NeedSendRole).toBool()});
    }
    return out;
}

// Working from the top keeps a selected block together: with B and C selected, A B C D becomes B A
// C D, then B C A D. An item right below a selected one stays put, so a block already at the top
// keeps its order.
void TExtDataSort::moveUp()
{
    for (int row = 1; row < lbItems->count(); ++row)
        if (lbItems->item(row)->isSelected() && !lbItems->item(row - 1)->isSelected()) {
            QListWidgetItem* item = lbItems->takeItem(row);
            lbItems->insertItem(row - 1, item);
            // Taking the item out of the list drops its selection, and the next press needs it.
            item->setSelected(true);
        }
    updateButtons();
}

// Works from the bottom for the same reason: with B and C selected, A B C D becomes A B D C, then
// A D B C.
void TExtDataSort::moveDown()
{
    for (int row = lbItems->count() - 2; row >= 0; --row)
        if (lbItems->item(row)->isSelected() && !lbItems->item(row + 1)->isSelected()) {
            QListWidgetItem* item = lbItems->takeItem(row);
            lbItems->insertItem(row + 1, item);
            item->setSelected(true);
        }
    updateButtons();
}

// A selection that includes the first (last) item cannot go further up (down) as a whole. The
// count is tested first because an empty list has no item to ask.
void TExtDataSort::updateButtons()
{
    const int count = lbItems->count();
    btnUp->setEnabled(count > 0 && !lbItems->item(0)->isSelected());
    btnDown->setEnabled(count > 0 && !lbItems->item(count - 1)->isSelected());
}

void TExtDataSort::saveOrder() const
{
    const QList<TEDP> list = items();
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            for (int order = 0; order < list.size(); ++order) {
                const TEDP& p = list[order];
                const QVariant answer = CallServer(QStringLiteral("OP_Oper_ExtDataNamesEdit"),
                    {p.id, m_business, p.type, p.number, p.name, true, p.needSend, order});
                // Any answer but 1 throws out of the transaction body, so that no part of the new
                // order is kept.
                if (answer.toInt() != 1)
                    throw UserError(QStringLiteral("Порядок параметров не сохранен: сервер отказал в изменении "
                                                   "параметра \"%1\"")
                                        .arg(p.name));
            }
        });
}

bool SortExtDataNames(int business)
{
    TExtDataSort dialog(WindowHost::mainWindow());
    dialog.load(business);
    if (dialog.run() != QDialog::Accepted)
        return false;
    return ActionGuard::run([&] { dialog.saveOrder(); });
}

} // namespace qrt::client
