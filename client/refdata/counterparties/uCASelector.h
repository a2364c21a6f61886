#pragma once

// The counterparty picker "Выбор контрагента" over the counterparty
// navigator; a double click on a counterparty picks it.

#include "PickerDialog.h"

#include <QVariant>

class QLabel;

namespace qrt::client {

struct TSelectedObj;
class TfCaNavigator;

class TCASelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TCASelector(QWidget* owner = nullptr);
    ~TCASelector() override;

    QLabel* lbPrompt = nullptr;
    QLabel* lbChosen = nullptr;
    TfCaNavigator* fCaNavigator1 = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void caRowChanged();
};

// True on OK with the chosen counterparty's id, name, business and kind 5;
// Cancel leaves sel as it was. A Null business means all of the user's; the
// business list holds those where the user has the right (Right::None: all).
bool SelectContrAgent(QWidget* owner, TSelectedObj& sel, const QVariant& disabled, const QVariant& business, int right);

} // namespace qrt::client
