#pragma once

// The picker "Выбор валюты": every currency of a business usable for
// payments, and SelectCurrency.

#include "ClientDataSet.h"
#include "PickerDialog.h"

namespace qrt::client {

class TCurSelectorForm : public TPickerDialog {
    Q_OBJECT

public:
    explicit TCurSelectorForm(QWidget* owner = nullptr);

    // Opens the list of the business and stands on the currency.
    void Load(const QVariant& business, const QVariant& currencyId);

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }

private:
    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
};

// Only OK gives true, with the picked id and, by the name mode, its short name or name.
bool SelectCurrency(QVariant& currencyId, QVariant& currencyName, bool shortNames, const QVariant& business);

} // namespace qrt::client
