#pragma once

// The budgets window "Бюджеты": the budgets by period of one business for a
// date range, and below them the tree of the budget chosen. From it budgets
// are created, edited, copied, deleted and written off.

#include "ListFrame.h"

class QAction;
class QDateEdit;
class QSplitter;

namespace qrt::client {

class TfBJTree;

// What the list offers, from its rows and the rights in its business.
struct BJListState {
    bool hasRows = false;
    bool writtenOff = false; // the current budget's DateCheck is set
    bool business = false; // a business is chosen
    bool r100 = false;
    bool r101 = false;
    bool r102 = false;
};
struct BJListEnabling {
    bool add = false;
    bool edit = false;
    bool copy = false;
    bool remove = false;
    bool writeOff = false;
    bool cancelWriteOff = false;
};
BJListEnabling BJListRules(const BJListState& s);

class TfBJList : public TListFrame {
    Q_OBJECT

public:
    explicit TfBJList(QWidget* parent = nullptr);
    ~TfBJList() override;

    // Re-reads the budgets of the chosen business and stands on the budget
    // (-1: the current one), then opens its tree.
    void Reload(int budget = -1);
    // Takes the business chosen in the selector: demands right 110 in it
    // (without it the list keeps its rows) and re-reads.
    void chooseBusiness(int business);
    // The chosen business, -1 when none.
    int business() const { return m_business; }
    int currentBudget() const;
    BJListState state();

    QDateEdit* deFrom = nullptr;
    QDateEdit* deTo = nullptr;
    TfBJTree* fBJTree1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aDel = nullptr;
    QAction* aWriteOff = nullptr;
    QAction* aCancelWriteOff = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    void rowChanged();
    void add();
    void edit();
    void copy();
    void remove();
    void writeOff(bool on);

    int m_business = -1;
    int m_shown = -2;
    bool m_reloading = false;
    bool m_r100 = false;
    bool m_r101 = false;
    bool m_r102 = false;
};

// Demands right 110; brings the open window forward or opens a new one.
void ShowBJList();

} // namespace qrt::client
