#pragma once

// A compact list of representatives with their counterparty and business,
// from which a host lets the user pick one.

#include "ListFrame.h"

namespace qrt::client {

class TfRepSelector : public TListFrame {
    Q_OBJECT

public:
    explicit TfRepSelector(QWidget* parent = nullptr);

    // The rows for the representative, standing on the position.
    void LoadReprs(int reprId, const QVariant& position);
    ClientDataSet* cdsReprSelector() { return dataSet(); }

    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aRefreshe = nullptr;
};

} // namespace qrt::client
