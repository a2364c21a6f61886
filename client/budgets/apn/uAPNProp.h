#pragma once

// The dialog "Начисление" of one accrual rule: its name and the day of the
// month it accrues on.

#include <QDialog>
#include <QVariant>

class QComboBox;
class QLineEdit;

namespace qrt::client {

class TAPNProp : public QDialog {
    Q_OBJECT

public:
    explicit TAPNProp(QWidget* parent = nullptr);

    // Reads the rule (-1: an empty one); a copy is then saved as a new rule.
    void LoadData(int ruleId, int business, bool copy);
    // Checks the input (a box on the first gap, focused) and saves; the id of
    // a new rule is kept.
    bool Save();
    int ruleId() const { return m_id; }

    QLineEdit* edName = nullptr;
    QComboBox* cbDayNum = nullptr;

private:
    int m_id = -1;
    int m_business = -1;
};

// The dialog, modal over the active window: id -1 adds a rule; with copy the
// rule is read and saved as a new one (without its lines). True after a
// successful OK, with the saved id.
bool EditAccrualRule(int& ruleId, int business, bool copy);

} // namespace qrt::client
