#pragma once

// The picker "Выбор валюты": every currency of a business usable for
// payments, and SelectCurrency.

#include "ClientDataSet.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace qrt::client {

class DataGrid;

class TCurSelectorForm : public QDialog {
    Q_OBJECT

public:
    enum { Cleared = 2 }; // result of "Очистить"

    explicit TCurSelectorForm(QWidget* owner = nullptr);

    // Opens the list of the business and stands on the currency.
    void Load(const QVariant& business, const QVariant& currencyId);

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* clearButton() const { return m_clear; }

    int run();
    // Tests answer the modal picker: the hook gets the loaded picker and
    // returns its result in place of exec(); nullptr restores exec().
    static void setExecHook(std::function<int(TCurSelectorForm&)> hook);

private:
    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clear = nullptr;
};

// Only OK gives true, with the picked id and, by the name mode, its short name or name.
bool SelectCurrency(QVariant& currencyId, QVariant& currencyName, bool shortNames, const QVariant& business);

} // namespace qrt::client
