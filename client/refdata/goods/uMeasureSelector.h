#pragma once

// The measure picker "Выбор единицы измерения": the units of measure of a
// business, positioned on a given one; and SelectMeasure, which the goods
// card and the bulk creation call.

#include "ClientDataSet.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace qrt::client {

class DataGrid;

class TMeasureSelector : public QDialog {
    Q_OBJECT

public:
    explicit TMeasureSelector(QWidget* owner = nullptr);

    // Opens the business's measures and stands on the measure.
    void OpenMeasureList(const QVariant& measureId, const QVariant& business);
    int GetSelMeasureID() const;
    QString GetSelMeasureName() const;

    ClientDataSet* dataSet() { return &m_cds; }
    QPushButton* okButton() const { return m_ok; }

    int run();
    // Tests answer the modal picker: the hook gets the loaded picker and
    // returns its result in place of exec(); nullptr restores exec().
    static void setExecHook(std::function<int(TMeasureSelector&)> hook);

private:
    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
};

// The measure picker of the business standing on the measure; true after OK
// with the chosen measure's id and name.
bool SelectMeasure(int business, QVariant& measureId, QString& measureName);

} // namespace qrt::client
