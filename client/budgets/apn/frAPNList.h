#pragma once

// The accrual rules of a business above (name, day, last accrual) and the
// lines of the current rule below; add, edit, copy and delete both, a name
// filter over the rules, and the accrual run of one rule or of all.

#include "ListFrame.h"

namespace qrt::client {

class TfAPNList : public TListFrame {
    Q_OBJECT

public:
    // withSelector: the business selector of the rules window.
    explicit TfAPNList(QWidget* parent = nullptr, bool withSelector = false);

    // Remembers the business, enables "Добавить" for 0 or more and re-reads the rules.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }
    // The current rule; 0 when there is none.
    int currentRule() const;
    TListFrame* lines() const { return m_lines; }

    void editRule(int ruleId, bool copy);
    void editLine(int lineId, bool copy);
    // The accrual run of a rule (-1: every rule of the business), then the rules re-read.
    void runAccrual(int ruleId);

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aAccrue = nullptr;
    QAction* aAccrueAll = nullptr;
    QAction* aLineAdd = nullptr;
    QAction* aLineEdit = nullptr;
    QAction* aLineCopy = nullptr;
    QAction* aLineDel = nullptr;
    QAction* aLineRefresh = nullptr;

protected:
    void businessChosen(const QVariant& business) override;
    bool event(QEvent* e) override;

private:
    void showLinesOf(int rule);

    TListFrame* m_lines = nullptr;
    QVariant m_business = -1;
    int m_linesRule = 0;
};

} // namespace qrt::client
