#pragma once

// The dialog over the counterparty card, and EditContrAgent.

#include "CardFrame.h"

namespace qrt::client {

class TfCntrAgentProp;

class TCntrAgentProp : public TCardDialog {
    Q_OBJECT

public:
    explicit TCntrAgentProp(QWidget* owner = nullptr);
    ~TCntrAgentProp() override;

    TfCntrAgentProp* fCntrAgentProp() const { return m_frame; }
    // Loads the card; caption "Новый контрагент" for -1, else the name, ", код " and the id.
    void Load(int id);

private:
    TfCntrAgentProp* m_frame;
};

// Demands right 10, shows the card modally and gives true after a saved OK,
// with the saved id and the card's business.
bool EditContrAgent(int& id, int& business, bool isOwn, const QVariant& group);

} // namespace qrt::client
