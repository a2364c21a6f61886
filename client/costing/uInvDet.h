#pragma once

// "Детализация себестоимости": the operations behind an order's fact figures
// in the light journal frame, for one production unit (its raw materials) or
// for the order's products, with "Кол-во для расчета" and "Сумма для расчета"
// first. Each call opens a window of its own.

#include <QVariant>
#include <QWidget>

namespace qrt::client {

class ArcLiteFrame;
class ClientDataSet;

class TInvDet : public QWidget {
    Q_OBJECT

public:
    TInvDet();
    ~TInvDet() override;

    // Reads the lines of the order: a unit above 0 with mode 126, -1 the
    // products (mode -126).
    void load(int orderId, int unit, int business);

    ArcLiteFrame* fArcLite = nullptr;
    ClientDataSet* cdsDet = nullptr;
};

// Opens a new window; an order not saved yet has no detail. A failing read
// frees the window and raises its message.
void ShowInvDet(int orderId, int unit, const QString& caption, int business);

} // namespace qrt::client
