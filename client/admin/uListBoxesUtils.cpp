/*
 * Moves entries between two list boxes and builds a card's group box around such a pair. Buttons
 * and double clicks go through the free move functions, drops through Qt's own drag and drop;
 * either way the row signals of the list models lead to updateButtons. An entry's id travels with
 * it in Qt::UserRole, put there by addEntry and read back by chosenIds.
 */
#include "uListBoxesUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

// Entries arrive in reverse order: from A, B, C with A and B selected, destination gets B, then A,
// and C ends up selected in source. The neighbour selected at i is not moved as well, because the
// walk goes on to i - 1.
void MoveSelectedItems(QListWidget* source, QListWidget* destination)
{
    bool moved = false;
    for (int i = source->count() - 1; i >= 0; --i) {
        if (!source->item(i)->isSelected())
            continue;
        QListWidgetItem* item = source->takeItem(i);
        destination->addItem(item);
        item->setSelected(false);
        moved = true;
        if (i < source->count())
            source->item(i)->setSelected(true);
    }
    if (!moved && source->count() > 0)
        source->item(source->count() - 1)->setSelected(true);
}

void DropSelectedItems(QListWidget* destination, QListWidget* source)
{
    if (destination && source && destination != source)
        MoveSelectedItems(source, destination);
}

void MoveAllItems(QListWidget* source, QListWidget* destination)
{
    for (int i = source->count() - 1; i >= 0; --i)
        destination->addItem(source->takeItem(i));
}

QString MemoLinesToText(const QPlainTextEdit* memo)
{
    return memo->toPlainText();
}

TChoiceLists::TChoiceLists(
    const QString& title, const QString& allCaption, const QString& chosenCaption, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* grid = new QGridLayout(this);
    lbAll = new QListWidget(this);
    lbChosen = new QListWidget(this);
    for (QListWidget* lb : {lbAll, lbChosen}) {
        lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
        lb->setDragDropMode(QAbstractItemView::DragDrop);
        lb->setDefaultDropAction(Qt::MoveAction);
        // These signals cover buttons, double clicks and drops alike, so the move functions need
        // not know about the button states.
        connect(lb->model(), &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
        connect(lb->model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    }
    btAdd = new QPushButton(QStringLiteral(">"), this);
    btAddAll = new QPushButton(QStringLiteral(">>"), this);
    btRemove = new QPushButton(QStringLiteral("<"), this);
    btRemoveAll = new QPushButton(QStringLiteral("<<"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btAdd, btAddAll, btRemove, btRemoveAll})
        buttons->addWidget(b);
    grid->addWidget(new QLabel(allCaption, this), 0, 0);
    grid->addWidget(new QLabel(chosenCaption, this), 0, 2);
    grid->addWidget(lbAll, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lbChosen, 1, 2);
    connect(btAdd, &QPushButton::clicked, this, [this] { MoveSelectedItems(lbAll, lbChosen); });
    connect(btAddAll, &QPushButton::clicked, this, [this] { MoveAllItems(lbAll, lbChosen); });
    connect(btRemove, &QPushButton::clicked, this, [this] { MoveSelectedItems(lbChosen, lbAll); });
    connect(btRemoveAll, &QPushButton::clicked, this, [this] { MoveAllItems(lbChosen, lbAll); });
    connect(lbAll, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedItems(lbAll, lbChosen); });
    connect(lbChosen, &QListWidget::itemDoubleClicked, this, [this] { MoveSelectedItems(lbChosen, lbAll); });
    updateButtons();
}

void TChoiceLists::clear()
{
    lbAll->clear();
    lbChosen->clear();
    // Clearing a list widget resets its model without rowsRemoved, so the buttons are updated by
    // hand.
    updateButtons();
}

void TChoiceLists::addEntry(const QString& text, int id, bool chosen)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    (chosen ? lbChosen : lbAll)->addItem(item);
}

QString TChoiceLists::chosenIds() const
{
    // The leading comma gives each id a comma on both sides, so ",3," is not found in ",13,". With
    // nothing chosen the result is ",".
    QString ids = QStringLiteral(",");
    for (int i = 0; i < lbChosen->count(); ++i)
        ids += QString::number(lbChosen->item(i)->data(Qt::UserRole).toInt()) + QLatin1Char(',');
    return ids;
}

void TChoiceLists::updateButtons()
{
    // The entry count decides, not the selection: with none selected, ">" still has an effect, as
    // it selects the last entry.
    btAdd->setEnabled(lbAll->count() > 0);
    btAddAll->setEnabled(lbAll->count() > 0);
    btRemove->setEnabled(lbChosen->count() > 0);
    btRemoveAll->setEnabled(lbChosen->count() > 0);
}

} // namespace qrt::client
