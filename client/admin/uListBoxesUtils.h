#pragma once

// Moving entries between an "available" and a "chosen" list box, and the
// text of a memo's lines.

#include <QString>

class QListWidget;
class QPlainTextEdit;

namespace qrt::client {

// Moves the selected entries of source to the end of destination, walking
// source from its last entry to its first; after each move the entry that
// took the moved one's place is selected. With none selected, the last entry
// of source is.
void MoveSelectedItems(QListWidget* source, QListWidget* destination);
// The same for entries dropped onto destination; nothing unless both are list boxes.
void DropSelectedItems(QListWidget* destination, QListWidget* source);
// Moves every entry, from the last to the first, to the end of destination.
void MoveAllItems(QListWidget* source, QListWidget* destination);
// The memo's lines joined by line feeds, none at the end.
QString MemoLinesToText(const QPlainTextEdit* memo);

} // namespace qrt::client
