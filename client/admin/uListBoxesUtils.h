#pragma once

// Moving entries between an "available" and a "chosen" list box, and the
// text of a memo's lines.

#include <QGroupBox>
#include <QString>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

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

// A card's "all" and "chosen" list boxes with the buttons, double clicks and
// drops that move entries between them; each entry carries its id.
class TChoiceLists : public QGroupBox {
public:
    TChoiceLists(const QString& title, const QString& allCaption, const QString& chosenCaption, QWidget* parent);

    void clear();
    void addEntry(const QString& text, int id, bool chosen);
    // The chosen ids between commas: ",3,7,".
    QString chosenIds() const;

    QListWidget* lbAll = nullptr;
    QListWidget* lbChosen = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btAddAll = nullptr;
    QPushButton* btRemove = nullptr;
    QPushButton* btRemoveAll = nullptr;

private:
    void updateButtons();
};

} // namespace qrt::client
