#pragma once

// The window "Открытие/закрытие дня": the operational day of the business
// chosen in its selector: open a day (then run the business's accruals),
// close the open day, or cancel its opening.

#include <QDate>
#include <QDialog>
#include <QVariant>

class QDateEdit;
class QLabel;
class QPushButton;

namespace qrt::client {

class TfBsnSelector;

class TOperDay : public QDialog {
    Q_OBJECT

public:
    TOperDay();

    // Reads the open day and the last closed day of the selector's business.
    void RefreshData();
    void openDay();
    void closeDay();
    void cancelDay();
    // Whether the date edit accepts a day: not before the last closed day.
    bool acceptsDate(const QDate& day) const;

    TfBsnSelector* fBsnSelector = nullptr;
    QLabel* lbState = nullptr;
    QDateEdit* deDate = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnExit = nullptr;

private:
    int business() const;

    QVariant m_openDay;
    QVariant m_lastClosed;
    QDate m_accepted;
};

// Opens the window modally for the selector's preselected business.
void ShowOperDay();

} // namespace qrt::client
