#pragma once

// The distribution dictionaries of a business: a list of names with add,
// rename, delete, refresh, select all, export and a name filter. The
// formal and the functional list are twins that differ only in their
// provider, members and texts.

#include "ListFrame.h"

namespace qrt::client {

// What one dictionary is: provider and key, its three members, the export
// title before the business's name.
struct DistribDictKind {
    QString provider;
    QString keyField;
    QString addMember;
    QString editMember;
    QString delMember;
    QString exportTitle;
};

class TfDistribDict : public TListFrame {
    Q_OBJECT

public:
    // withSelector: the business selector of the dictionary's window.
    TfDistribDict(QWidget* parent, const DistribDictKind& kind, bool withSelector);

    // Remembers the business, enables "Добавить" for one above 0 and reopens the list.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }

    void addItem();
    void editItem();
    void deleteItems();

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aSelectAll = nullptr;
    QAction* aExport = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    DistribDictKind m_kind;
    QVariant m_business = -1;
};

// The formal distributions of a business.
class TfFormalDict : public TfDistribDict {
    Q_OBJECT

public:
    explicit TfFormalDict(QWidget* parent = nullptr, bool withSelector = false);
};

} // namespace qrt::client
