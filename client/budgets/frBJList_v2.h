#pragma once

// The window "Бюджет на год": the yearly budgets of one business for one year,
// and below them the tree of the budget chosen. From it yearly budgets are
// created, edited, copied and deleted.

#include "ListFrame.h"
#include "WindowCatalogue.h"

class QAction;
class QComboBox;
class QSplitter;

namespace qrt::client {

class TfBJTree_v2;

// What the list offers: add with a business and right 100; edit with rows and
// right 102; copy with rows and right 100; delete with rows and right 101.
struct BJListV2Enabling {
    bool add = false;
    bool edit = false;
    bool copy = false;
    bool remove = false;
};
BJListV2Enabling BJListV2Rules(bool hasRows, bool business, bool r100, bool r101, bool r102);

// The years offered: 2011 to the current year; none before 2011.
QList<int> BJListYears(int currentYear);

class TfBJList_v2 : public TListFrame {
    Q_OBJECT

public:
    explicit TfBJList_v2(QWidget* parent = nullptr);
    ~TfBJList_v2() override;

    // Re-reads the budgets of the business and year and stands on the budget
    // (-1: the current one), then opens its tree.
    void Reload(int budget = -1);
    void chooseBusiness(int business);
    int business() const { return m_business; }
    // The year chosen, -1 when none.
    int year() const;
    // The budget of the current row, 0 when the list is empty.
    int currentBudget() const;

    QComboBox* cbYear = nullptr;
    TfBJTree_v2* fBJTree1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aDel = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    BJListV2Enabling rules();
    void rowChanged();
    void add();
    void edit();
    void copy();
    void remove();

    int m_business = -1;
    int m_shown = -2;
    bool m_reloading = false;
    bool m_r100 = false;
    bool m_r101 = false;
    bool m_r102 = false;
};

// The current budget of the open window "Бюджет на год" and its business.
BudgetChoice CurrentYearBudget();

// Demands right 110; brings the open window forward or opens a new one.
void ShowBJList_v2();

} // namespace qrt::client
