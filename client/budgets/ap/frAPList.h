#pragma once

// The posting rules of a business: name, kind, direction, date and author;
// add, edit, copy (in the rule editor) and delete, a name filter.

#include "ListFrame.h"

namespace qrt::client {

class TfAPList : public TListFrame {
    Q_OBJECT

public:
    // withSelector: the business selector of the list window; inPicker: a
    // double click chooses instead of editing.
    explicit TfAPList(QWidget* parent = nullptr, bool withSelector = false, bool inPicker = false);

    // Remembers the business, enables "Добавить" for 0 or more and reopens the list.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }
    // The rule editor for a rule (-1 a new one) or a copy; a saved rule is stood on.
    void editRule(int ruleId, bool copy);

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aCopy = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefresh = nullptr;

signals:
    // The current rule (0 when none) after every move and re-read.
    void ruleChanged(int ruleId);

protected:
    void businessChosen(const QVariant& business) override;

private:
    QVariant m_business = -1;
};

} // namespace qrt::client
