#pragma once

// "Выберите значение": one value of a small dictionary of a business (a
// formal or functional distribution, a currency), and SelectDictValue.

#include "ClientDataSet.h"

#include "PickerDialog.h"

class QComboBox;
class QStackedWidget;

namespace qrt::client {

class TfCurSelector;

class TSelectMes : public TPickerDialog {
    Q_OBJECT

public:
    enum Page { MeasurePage, FormalPage, FuncPage, CurrencyPage };

    explicit TSelectMes(QWidget* owner = nullptr);

    // Shows the page alone, its caption as the dialog's, loaded for the business
    // and standing on the value.
    void openPage(Page page, int business, const QVariant& valueId);
    Page activePage() const;
    // The chosen value of the page: false for the measure page, which holds none.
    bool chosenValue(QVariant& id, QString& name) const;

    ClientDataSet cdsFormal;
    ClientDataSet cdsFunc;
    QStackedWidget* pages = nullptr;
    QComboBox* cbMes = nullptr;
    QComboBox* cbFormal = nullptr;
    QComboBox* cbFunc = nullptr;
    TfCurSelector* fCurSelector = nullptr;

private:
    void loadLookup(ClientDataSet& cds, const QString& provider, QComboBox* combo, const QString& keyField,
        int business, const QVariant& valueId);
};

// The page is the last one asked for in the order measure, formal, functional,
// currency (formal when none is). True on OK with the value's id (Null when
// nothing was chosen) and name; false on cancel, the outputs unchanged.
bool SelectDictValue(
    bool measure, bool formal, bool func, bool currency, int business, QVariant& valueId, QString& valueName);

} // namespace qrt::client
