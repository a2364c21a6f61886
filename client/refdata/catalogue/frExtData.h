#pragma once

// The dictionary of additional operation parameters of a business: names,
// visibility and passing on, edited one by one, and their display order.

#include "ListFrame.h"

class QAction;

namespace qrt::client {

// "Число ", "Строка " or "Дата " by type, then the number padded to two places.
QString ExtDataLabel(int type, int number);

class TfExtData : public TListFrame {
    Q_OBJECT

public:
    explicit TfExtData(QWidget* parent = nullptr);

    // Shows every parameter of the business ordered by label.
    void LoadParams(const QVariant& business);
    void setOnlyVisible(bool on);
    void editCurrent();

    QAction* aEdit = nullptr;
    QAction* aReSort = nullptr;
    QAction* miShowAll = nullptr;
    QAction* miOnlyVisible = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    QVariant m_business;
};

} // namespace qrt::client
