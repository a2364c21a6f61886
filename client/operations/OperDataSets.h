#pragma once

// The data sets the operation editors share: the operation header, its goods
// lines (plain and of a reservation) and the accrual rows of the automatic
// operations, with their calculated fields.

#include <QObject>
#include <QVariant>

namespace qrt::client {

class ClientDataSet;

class TOperDataSets : public QObject {
    Q_OBJECT
public:
    explicit TOperDataSets(QObject* dataModule);

    ClientDataSet* cdsOperFin = nullptr;
    ClientDataSet* cdsOperWare = nullptr;
    ClientDataSet* cdsOperWare201 = nullptr;
    ClientDataSet* cdsAPNGen = nullptr;
};

// The sum a percentage line accrues: percent of amount / 100 to the kopeck;
// Null while either is empty.
QVariant AccrualPercentSum(const QVariant& percent, const QVariant& amount);

// The operation data sets of the process's data module.
TOperDataSets& OperDataSets();

} // namespace qrt::client
