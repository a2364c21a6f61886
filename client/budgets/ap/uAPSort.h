#pragma once

// The order dialog "Порядок создания": the templates of a rule moved into
// the order they create their operations in.

#include "uBJSort.h"

#include <QDialog>

class QAction;
class QListWidget;

namespace qrt::client {

// The order dialog: the templates of a rule moved into the order they create
// their operations in, written as 0, 1, 2 ... in one server transaction.
class TAPSort : public QDialog {
    Q_OBJECT

public:
    TAPSort();

    void load(int ruleId);
    // Writes the order; a failure is shown, rolled back and gives false.
    bool save();
    void updateButtons();

    QListWidget* lbItems = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;
    BJSortList list;

private:
    void fromWidget();
    void toWidget();
};

// True when the order was confirmed and written.
bool SortAPOpers(int ruleId);

} // namespace qrt::client
