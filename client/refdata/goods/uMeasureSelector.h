#pragma once

// The measure picker "Выбор единицы измерения": the units of measure of a
// business, positioned on a given one; and SelectMeasure, which the goods
// card and the bulk creation call.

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
    // "Добавить" and "Редактировать": the measure card of the business, then the list again.
    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;

private:
    void editMeasure(const QVariant& measureId);

    ClientDataSet m_cds;
    QVariant m_business;
};

// The measure picker of the business standing on the measure; true after OK
// with the chosen measure's id and name.
bool SelectMeasure(int business, QVariant& measureId, QString& measureName);

} // namespace qrt::client
