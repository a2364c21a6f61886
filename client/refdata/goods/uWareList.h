#pragma once

// The window "Товары": the goods catalogue of every business of the user in
// the main window's MDI area, open at most once; and ShowWareList.

#include <QVariant>
#include <QWidget>

namespace qrt::client {

class TfWare;

class TWareList : public QWidget {
    Q_OBJECT

public:
    explicit TWareList(QWidget* parent = nullptr);

    TfWare* fWare = nullptr;

    // The open window, nullptr when none.
    static TWareList* instance();
};

// Opens the window (or brings it forward) standing on the goods item.
void ShowWareList(const QVariant& goodsId = QVariant());

} // namespace qrt::client
