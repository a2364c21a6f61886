#pragma once

// The window of the operations behind one row of a budget by period
// ("dsBJDet"): the light journal frame with "Оплата" and "Зачет" and their
// sums, and "Закрыть". Each call opens a window of its own.

#include <QVariant>
#include <QWidget>

namespace qrt::client {

class ArcLiteFrame;
class ClientDataSet;

class TBJdet : public QWidget {
    Q_OBJECT

public:
    TBJdet();
    ~TBJdet() override;

    // Reads the operations of the row: the budget, its account, counterparty
    // or item, the operation and the report date (Null ones sent as Null).
    void loadPeriodRow(int business, int budget, const QVariant& account, const QVariant& counterparty,
        const QVariant& item, const QVariant& oper, const QVariant& dateRep);

    ArcLiteFrame* fArcLite = nullptr;
    ClientDataSet* cdsBJDet = nullptr;
};

// Opens a new window with the caption and loads it; a failing read frees the
// window and raises its message.
void ShowBJDetail(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep);

} // namespace qrt::client
