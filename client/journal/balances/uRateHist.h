#pragma once

// The window "История изменения курсов": for one currency and a period, the
// rate every business assigned, one row per date and one column per
// business; previewed, printed and exported. A new top-level window at every
// opening, freed when closed.

#include "ClientDataSet.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace qrt::client {

class TRateHist : public QWidget {
    Q_OBJECT
public:
    TRateHist();
    ~TRateHist() override;

    // Reads the currencies and, when one is chosen, its history into the table.
    void LoadRates();
    // Before a preview, print or export: the table of the chosen currency and
    // period, read now when it shows another (or none); without a currency
    // "Не выбрана валюта".
    void RequireRates();
    // One row per date of any business (ascending), one column per business
    // in the order the rows name them; a business's rate stands on the row of
    // its own date (the last one of that day), other cells stay empty.
    void FillGrid(ClientDataSet& history);
    // Paints the table as the preview and the printer show it: date and time
    // top left, the currency's name centred, the table below.
    void paintTable(QPainter& painter, QPrinter& printer) const;
    // The currency's display name, the title of print and export.
    QString currencyName() const;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QComboBox* lcCrn = nullptr;
    QLabel* lbCrn = nullptr;
    QTableWidget* AdvStringGrid1 = nullptr;
    QAction* aSetup = nullptr;
    QAction* aPreview = nullptr;
    QAction* aPrint = nullptr;
    QAction* aExport = nullptr;

    ClientDataSet cdsCrnNames;
    ClientDataSet cdsRateHist;

private:
    void fillCurrencies();
    void preview();
    void print();
    void exportToExcel();
    // The currency and period as a key; empty without a currency.
    QString shownChoice() const;
    QVariant m_storedCurrency;
    QString m_shown; // the choice whose rates the table shows
};

// Demands the reports right, opens a new window and reads the history; a
// failure of that first reading frees the window without a message. The
// window, or nullptr when it did not open.
TRateHist* ShowRateHist();

} // namespace qrt::client
