#pragma once

// The window of the operations behind one row of a budget: by period
// ("dsBJDet", "Оплата" and "Зачет" with their sums) or yearly over the days of
// one period ("dsBJDet2", "Оплата" with its sum), or behind one site of a
// production order ("dsInvCalc", "Сумма"), in the light journal frame, with
// "Закрыть". Each call opens a window of its own.

#include <QDate>
#include <QList>
#include <QPair>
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
    // The same for a row of a yearly budget, its operations from the first to
    // the last day.
    void loadYearRow(int business, int budget, const QVariant& account, const QVariant& counterparty,
        const QVariant& item, const QVariant& oper, const QVariant& dateRep, const QDate& first, const QDate& last);

    // The raw-material operations of a site (mode 2..4) of the order with
    // the number.
    void loadInvCalc(int business, const QString& orderNumber, int mode);

    ArcLiteFrame* fArcLite = nullptr;
    ClientDataSet* cdsBJDet = nullptr;
    ClientDataSet* cdsBJDet2 = nullptr;
    ClientDataSet* cdsInvCalc = nullptr;

private:
    // Shows the grid on the data set with the first count columns on WorkSum
    // bound to fields, each with its sum.
    void bindSums(ClientDataSet* ds, const QList<QPair<QString, QString>>& fields, int business);
};

// Opens a new window with the caption and loads it; a failing read frees the
// window and raises its message.
void ShowBJDetail(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep);
void ShowBJDetail_v2(const QString& caption, int business, int budget, const QVariant& account,
    const QVariant& counterparty, const QVariant& item, const QVariant& oper, const QVariant& dateRep,
    const QDate& first, const QDate& last);
void ShowInvCalcDetail(const QString& caption, const QString& orderNumber, int business, int mode);

} // namespace qrt::client
