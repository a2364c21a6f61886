#include "uListBoxesUtils.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace qrt::client {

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

} // namespace qrt::client
