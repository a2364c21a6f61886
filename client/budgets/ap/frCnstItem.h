#pragma once

// The named constants of a business, the list of the window "Параметры": a name and a value each,
// which sum formulas refer to; add, edit, delete, export, a name filter.
// Embedded in the window "Параметры", the constant picker and the journal.

#include "ListFrame.h"

namespace qrt::client {

class TfCnstItem : public TListFrame {
    Q_OBJECT

public:
    // withSelector: the business selector of the window "Параметры";
    // inPicker: a double click chooses instead of editing.
    explicit TfCnstItem(QWidget* parent = nullptr, bool withSelector = false, bool inPicker = false);

    // Remembers the business, enables "Добавить" for one above 0 and reopens the list.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }

    void addConstant();
    void editConstant();
    void deleteConstants();

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aExport = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    QVariant m_business = -1;
};

} // namespace qrt::client
