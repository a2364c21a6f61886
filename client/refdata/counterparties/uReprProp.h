#pragma once

// The dialog "Представитель" over the representative card, and EditRepr.

#include "CardFrame.h"

namespace qrt::client {

class TfReprProp;

class TReprProp : public TCardDialog {
    Q_OBJECT

public:
    explicit TReprProp(QWidget* owner = nullptr);
    ~TReprProp() override;

    TfReprProp* fReprProp() const { return m_frame; }
    // Loads the card; caption "Новый представитель" for -1, else the title, ", код " and the id.
    void Load(const QVariant& id);

private:
    TfReprProp* m_frame;
};

// Demands right 10 and shows the card modally; true after a saved OK, with
// the saved id and the card's counterparty.
bool EditRepr(QVariant& id, QVariant& contrAgent, const QVariant& business);

} // namespace qrt::client
