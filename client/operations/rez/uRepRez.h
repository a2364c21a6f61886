#pragma once

// The reservation window (TRepRez, "Резервы товара"): the outstanding
// reservations of one goods item at one warehouse in the reservation list;
// ShowRepRez opens a new one each time.

#include <QWidget>

class QLineEdit;

namespace qrt::client {

class TfRepRez;

class TRepRez : public QWidget {
    Q_OBJECT

public:
    TRepRez();

    // Reads the goods item's name and its outstanding reservations at the warehouse.
    void Initialize(const QVariant& goods, const QVariant& warehouse);

    QLineEdit* edGoods = nullptr;
    TfRepRez* fRepRez1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_positioned = false;
};

// A failure frees the window without a word.
void ShowRepRez(const QVariant& goods, const QVariant& warehouse);

} // namespace qrt::client
