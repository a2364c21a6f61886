#pragma once

// The budget header dialog "Бюджет": name and first and last day of a budget
// by period, for a new budget, a change, or a copy saved as a new budget.

#include <QDialog>

class QDateEdit;
class QLineEdit;

namespace qrt::client {

class TBJTreeEdit : public QDialog {
    Q_OBJECT

public:
    TBJTreeEdit();
    ~TBJTreeEdit() override;

    // Reads the budget into the fields (nothing for -1).
    void load(int budget);
    // Checks the fields and saves the header; false (after the message) when it failed.
    bool save();

    QLineEdit* edName = nullptr;
    QDateEdit* deFrom = nullptr;
    QDateEdit* deTo = nullptr;
    int budget = -1;
    int business = -1;
};

// Shows the dialog: for a new budget (id -1), a change, or a copy (the given
// budget's fields saved as a new budget). True when saved; id is then the
// saved budget's, and is left as it was on a cancel.
bool EditBJObj(int& id, int business, bool copy);

} // namespace qrt::client
