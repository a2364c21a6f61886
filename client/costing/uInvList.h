#pragma once

// The orders window "Список заказов": the production orders dated in a
// period; it creates, opens, copies and deletes orders and sets or withdraws
// their plan and fact visas (the dates alone, the order is not recomputed).
// After the order window saved an order the list is read again standing on it.

#include "ListFrame.h"

class QAction;
class QDateEdit;
class QToolButton;

namespace qrt::client {

class TInvList : public TListFrame {
    Q_OBJECT

public:
    explicit TInvList(QWidget* parent = nullptr);

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btRefresh = nullptr;
    QAction *aCreate = nullptr, *aEdit = nullptr, *aCopy = nullptr, *aDelete = nullptr;
    QAction *aVisaPlan = nullptr, *aUnVisaPlan = nullptr, *aVisaFact = nullptr, *aUnVisaFact = nullptr;

    // Reads the orders of the period again, standing on the same order.
    void Refresh();
    // Reads the orders again and stands on this one when it is listed.
    void RefreshOn(const QVariant& orderId);
    // The order of the current row; -1 when the list is empty.
    int currentOrder() const;

    // The actions as the tool bar and the pop-up menu run them.
    void editOrder(bool copy);
    void deleteOrder();
    void setPlanVisa(bool on);
    void setFactVisa(bool on);

    // The line's name: "Старая" for 1, "Новая" for 2, "Неопр" otherwise.
    static QString lineName(const QVariant& lineNum);

protected:
    bool event(QEvent* e) override;

private:
    bool hasRows() const;
    bool isSet(QStringView field) const;
    // Asks; Yes stamps the visa (now) or takes it back, then re-reads.
    void stampVisa(const QString& member, bool on, const QString& question);
};

// Demands right 1001, brings the open list forward or opens and reads it.
void ShowInvList();

} // namespace qrt::client
