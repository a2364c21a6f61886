#pragma once

// The operation templates of one posting rule: add, edit, copy (in the
// template editor), delete, and the order in which they create operations.

#include "ListFrame.h"

namespace qrt::client {

class TfAPListOper : public TListFrame {
    Q_OBJECT

public:
    explicit TfAPListOper(QWidget* parent = nullptr);

    // Remembers the rule and the business, enables "Добавить" for a rule above
    // 0 and reopens the list.
    void SetRule(int ruleId, const QVariant& business);
    int rule() const { return m_rule; }
    void editTemplate(int templateId, bool copy);

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aDel = nullptr;
    QAction* aSort = nullptr;
    QAction* aRefresh = nullptr;

private:
    int m_rule = 0;
    QVariant m_business = -1;
};

} // namespace qrt::client
