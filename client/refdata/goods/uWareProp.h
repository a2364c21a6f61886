#pragma once

// The goods card dialog with its button "Код", and EditWare.

#include "CardFrame.h"

class QPushButton;

namespace qrt::client {

class TfWareProp;

class TWareProp : public TCardDialog {
    Q_OBJECT

public:
    explicit TWareProp(QWidget* owner = nullptr);

    TfWareProp* fWareProp() const { return m_frame; }
    // Loads the card; caption "Товар: " + name, or "Новый товар".
    void Load(const QVariant& ctgId, const QVariant& goodsId, int business);

    QPushButton* btnBarCode = nullptr;

private:
    TfWareProp* m_frame;
};

// Demands right 10, shows the card modally; true after a saved OK, with the
// item's id in goodsId.
bool EditWare(const QVariant& ctgId, QVariant& goodsId, int business);

} // namespace qrt::client
