#pragma once

// The yearly budget header dialog "Бюджет": name and year of a yearly budget
// (saved as 1 January to 31 December), for a new budget, a change, or a copy
// saved as a new budget.

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace qrt::client {

class TBJTreeEdit_v2 : public QDialog {
    Q_OBJECT

public:
    TBJTreeEdit_v2();
    ~TBJTreeEdit_v2() override;

    // Reads the budget's name and its own year; a new budget (-1) and a copy
    // propose the current year.
    void load(int budget, bool copy);
    // Checks the fields and saves the header; false (after the message) when it failed.
    bool save();

    QLineEdit* edName = nullptr;
    QSpinBox* seYear = nullptr;
    int budget = -1;
    int business = -1;
};

// Shows the dialog: for a new budget (id -1), a change, or a copy (the given
// budget's name saved as a new budget). True when saved; id is then the saved
// budget's, and is left as it was on a cancel.
bool EditBJObj_v2(int& id, int business, bool copy);

} // namespace qrt::client
