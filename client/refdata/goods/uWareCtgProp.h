#pragma once

// The dialog "Категория" over the goods category card, and EditWareCtg.

#include "CardFrame.h"

namespace qrt::client {

class TfWareCtgProp;

class TWareCtgProp : public TCardDialog {
    Q_OBJECT

public:
    explicit TWareCtgProp(QWidget* owner = nullptr);

    TfWareCtgProp* fWareCtgProp() const { return m_frame; }
    // Loads the card; the caption names a new category's business, or the
    // category's name and id.
    void Load(const QVariant& ctgId, int business, const QVariant& parent);

private:
    TfWareCtgProp* m_frame;
};

// Demands right 10, shows the card modally; true after a saved OK, with the
// saved id (the new id after an add) in ctgId.
bool EditWareCtg(QVariant& ctgId, int business, const QVariant& parent);

} // namespace qrt::client
