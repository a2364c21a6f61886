#pragma once

// The costing coefficients dialog "Справочник": the printing expense, the
// staples and tapes rates, the hourly rates of the four sites and the average
// markup, one value per code. A value is written back exactly as read unless
// the user typed another; OK writes all eight in one server transaction.

#include <QDialog>
#include <QList>
#include <QVariant>

#include <optional>

class QLineEdit;
class QPushButton;

namespace qrt::client {

class TInvDict : public QDialog {
    Q_OBJECT

public:
    explicit TInvDict(QWidget* parent = nullptr);

    struct Field {
        int code;
        QString caption;
        int decimals; // -1: up to 12 places, no trailing zeros
        QLineEdit* edit = nullptr;
        double value = 0; // as read
    };

    // Reads the eight values of the business; a failed read raises.
    void ReadValues(const QVariant& business);
    // The edit of a code; nullptr for another code.
    QLineEdit* edit(int code) const;
    // The value to write for each code, in the table's order; a text that is
    // no number raises naming its caption.
    QList<std::pair<int, double>> valuesToWrite() const;
    // Writes the values in one transaction.
    void WriteValues();

    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

private:
    QString shown(const Field& f, double value) const;
    void okClick();

    QList<Field> m_fields;
};

// A number typed with "," or "." as the decimal separator and blanks between
// digit groups; none for an empty or other text.
std::optional<double> ParseCoefficient(const QString& text);

// Demands right 1001 and opens the dialog on the business's coefficients;
// true when OK wrote them.
bool EditInvDict(const QVariant& business);

} // namespace qrt::client
