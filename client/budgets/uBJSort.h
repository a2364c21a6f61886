#pragma once

// The ordering dialog "Сортировка": the sections and items of one level of a
// budget tree ("dsLstOrder") put into the user's order and written back as
// order numbers 0, 1, 2 ... in one server transaction.

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QListWidget;

namespace qrt::client {

// One row of the level (the row holder): an item (item id set) or a section.
struct BJSortEntry {
    int item = -1;
    int section = -1;
    QString name;
};

// The entries of the dialog with their selection, moved as its buttons move them.
struct BJSortList {
    QList<BJSortEntry> entries;
    QList<bool> selected; // by position

    // Every selected entry but the first one, from the first to the last, one place up.
    void moveUp();
    // Every selected entry but the last one, from the last to the first, one place down.
    void moveDown();
    // By name, without regard to case.
    void sortByName();
    // The selected entries, from the last to the first, to the position of target.
    void dropOnto(int target);
    QStringList names() const;
};

class TBJSort : public QDialog {
    Q_OBJECT

public:
    TBJSort();

    // Reads the level of the item (or section) and stands on it.
    void load(int item, int section);
    // The order numbers in one server transaction; a failure is shown, rolled back, and gives false.
    bool save();
    void updateButtons();

    QListWidget* lbItems = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;
    QAction* aAlpha = nullptr;
    BJSortList list;

private:
    void fromWidget();
    void toWidget();
};

// True when the user pressed "OK" and the order was written. For an item pass
// its id and -1; for a section -1 and its id.
bool SortBJSiblings(int item, int section);

} // namespace qrt::client
