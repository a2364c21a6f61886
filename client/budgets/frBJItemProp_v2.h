#pragma once

// The frame of an item of a yearly budget: its section ("Категория", "..." to
// move it), its name or object ("..." to choose the account or counterparty),
// the value at the start of the year, and the plan and correction of each
// month with their sums, over "dsBIP2", saved with BJ_ItemEdit_v2.

#include <QVariant>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace qrt::client {

// The sums of the table: each month's plan plus correction, the plans, the
// corrections and all twenty-four values (an empty value counts as 0).
struct BJMonthSums {
    std::array<double, 12> month{};
    double plan = 0;
    double correct = 0;
    double total = 0;
};
BJMonthSums BJSumMonths(const std::array<QVariant, 12>& plans, const std::array<QVariant, 12>& corrections);

class TfBJItemProp_v2 : public QWidget {
    Q_OBJECT

public:
    explicit TfBJItemProp_v2(QWidget* parent = nullptr);

    // Reads the item (or prepares a new one of the kind in the section).
    void open(int item, int business, int kind, int section, bool side);
    // With right 102, or for a new item, everything; with 103 alone the
    // corrections only.
    void applyRights(bool r102, bool r103);
    void chooseSection();
    void chooseObject();
    // Checks and saves; false after the message when it failed.
    bool save();
    QString caption() const;

    // A month's plan or correction (Null when empty); setting one recomputes the sums.
    QVariant plan(int month) const;
    QVariant correction(int month) const;
    void setMonth(int month, const QVariant& plan, const QVariant& correction);
    // The text of a sum cell: row 0-11 a month, 12 "ИТОГ"; column 0 plan, 1 correction, 2 sum.
    QString cellText(int row, int column) const;
    bool cellEditable(int row, int column) const;

    QLineEdit* edSection = nullptr;
    QToolButton* btSection = nullptr;
    QLabel* lbName = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* btObject = nullptr;
    QLineEdit* edPlanIn = nullptr;
    QTableWidget* tbMonths = nullptr;

    int item = -1;
    int kind = 2;
    int section = -1;
    int sectionPassed = -1; // the caller's section; -1 titles the dialog as an addition
    int budget = -1;
    int business = -1;
    bool isDeb = true;
    bool isDirect = false;
    bool isInState = false;
    QVariant account;
    QVariant counterparty;

private:
    void recalc();
    QVariant valueAt(int row, int column) const;
    bool m_filling = false;
    bool m_plansOpen = true;
    bool m_correctionsOpen = true;
};

} // namespace qrt::client
