#pragma once

// The measure picker "Выбор единицы измерения": the units of measure of a
// business, positioned on a given one.

#include "ClientDataSet.h"
#include "PickerDialog.h"

namespace qrt::client {

class TMeasureSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TMeasureSelector(QWidget* owner = nullptr);

    // Opens the business's measures and stands on the measure.
    void OpenMeasureList(const QVariant& measureId, const QVariant& business);
    int GetSelMeasureID() const;
    QString GetSelMeasureName() const;

    ClientDataSet* dataSet() { return &m_cds; }

private:
    ClientDataSet m_cds;
};

} // namespace qrt::client
