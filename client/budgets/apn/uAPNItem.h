#pragma once

// The dialog "Начисление" of one line of an accrual rule: its rule, the
// account, and either a fixed sum with its currency or a percentage.

#include "ClientDataSet.h"

#include <QDialog>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TAPNItem : public QDialog {
    Q_OBJECT

public:
    explicit TAPNItem(QWidget* parent = nullptr);

    // Reads the line (-1: a new one of the rule) with the business's rules
    // and currencies; a copy is then saved as a new line.
    void LoadData(int lineId, int ruleId, int business, bool copy);
    // Checks the input (a box on the first gap, focused) and saves; the id of
    // a new line is kept.
    bool Save();
    // The account picker of the business, the current account preselected.
    void chooseAccount();
    // The account as the picker sets it.
    void setAccount(const QVariant& id, const QString& name);
    int lineId() const { return m_id; }

    QComboBox* cbGroup = nullptr;
    QComboBox* cbKind = nullptr;
    QLineEdit* edAcc = nullptr;
    QToolButton* btnAcc = nullptr;
    QLineEdit* edSumm = nullptr;
    QComboBox* cbCurrency = nullptr;
    QLineEdit* edPrc = nullptr;

private:
    void kindChanged();
    bool percentKind() const;

    int m_id = -1;
    int m_business = -1;
    QVariant m_acc;
    ClientDataSet m_rules;
    ClientDataSet m_currencies;
};

// The dialog, modal over the active window: id -1 adds a line to the rule;
// with copy the line is read and saved as a new one. True after a successful
// OK, with the saved id.
bool EditAccrualLine(int& lineId, int ruleId, int business, bool copy);

} // namespace qrt::client
