#pragma once

// The list of a business's document organisations ("dsDocOrg"): "Название"
// and "По умолчанию", the filter "Название:" (typed in upper case), and
// "Добавить" (only with a business chosen), "Редактировать", "Удалить" and
// "Обновить" through the organisation card; the document dictionary and the
// organisation selector embed it.

#include "ListFrame.h"

class QAction;

namespace qrt::client {

// Where the list sits: in the dictionary, with the selector "Бизнес:" over
// all the user's businesses (a business chosen there refills the list), or
// in a picker, where a double click chooses the row instead of editing it.
enum class DocOrgUse { Dictionary, Picking };

class TfDocOrg : public TListFrame {
    Q_OBJECT

public:
    explicit TfDocOrg(QWidget* parent = nullptr, DocOrgUse use = DocOrgUse::Dictionary);

    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefresh = nullptr;

    // Remembers the business and reopens its list; none (0 or less) lists
    // nothing and leaves "Добавить" disabled.
    void SetBusiness(const QVariant& business);
    QVariant business() const { return m_business; }
    bool hasRows();
    // Re-reads the list keeping the current organisation.
    void refresh();

protected:
    void businessChosen(const QVariant& business) override;

private:
    void add();
    void editCurrent();

    QVariant m_business;
};

} // namespace qrt::client
