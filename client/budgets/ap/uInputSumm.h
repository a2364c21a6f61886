#pragma once

// The sum dialog: the kind of a sum formula (direct or reverse percent of
// the operation's or the offset sum, by a coefficient or a named constant
// with an addend; a constant; a linear formula of up to three terms; a
// factor of the quantity; the offset at the day's rate) and its operands.

#include "APTemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace qrt::client {

class TInputSumm : public QDialog {
    Q_OBJECT

public:
    TInputSumm(const QString& caption, bool offsetSum);

    // Shows the record's kind and values.
    void load(const TSummData& data);
    // Checks the input and rebuilds the record; false after showing the
    // first missing input.
    bool confirm(TSummData& data);
    // "..." of a percent page: the named-constant picker.
    void pickConstant(bool reverse);

    // One page of the direct or reverse percent.
    struct PercentPage {
        QComboBox* base = nullptr; // "Операции", "Зачета"
        QComboBox* source = nullptr; // "Задать значение вручную", "Указать параметр"
        QLineEdit* k = nullptr; // "Коэффициент (%)"
        QComboBox* sign = nullptr;
        QLineEdit* addend = nullptr;
        QLineEdit* cnstName = nullptr;
    };

    QComboBox* cbKind = nullptr;
    QStackedWidget* pages = nullptr;
    QLineEdit* edConst = nullptr; // "Значение"
    PercentPage direct;
    PercentPage reverse;
    QCheckBox* chInPercent = nullptr;
    QComboBox* cbLinearBase = nullptr;
    QComboBox* cbOp[3] = {};
    QLineEdit* edK[3] = {};
    QLineEdit* edB = nullptr;
    QLineEdit* edQtyK = nullptr;
    QVariant chosenCnst; // the constant of the percent pages

private:
    QWidget* percentPage(PercentPage& page, const QString& picture, bool reversePage);
    void showKind();
    void updateTerms();

    int m_business = -1;
    bool m_offset = false;
};

// The modal sum dialog; true when confirmed, with the record rebuilt.
bool EditSummData(const QString& caption, TSummData& data, bool offsetSum);

} // namespace qrt::client
