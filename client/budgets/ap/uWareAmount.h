#pragma once

// The amount dialog "Количесто товара" of a goods line: quantity × K + B.

#include <QDialog>
#include <QVariant>

class QLineEdit;

namespace qrt::client {

class TWareAmount : public QDialog {
    Q_OBJECT

public:
    TWareAmount();

    // Checks the fields; false after showing why (K and B both 0).
    bool confirm();

    QLineEdit* edK = nullptr;
    QLineEdit* edB = nullptr;
    double k = 0;
    double b = 0;
};

// True when confirmed, with K, B and the sign "*".
bool EditWareAmount(QVariant& k, QVariant& b, QString& sign);

} // namespace qrt::client
