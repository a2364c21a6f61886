#pragma once

// The measure picker of a goods line: the measures of its goods item with
// the coefficient to the base measure.

#include "ClientDataSet.h"
#include "PickerDialog.h"

namespace qrt::client {

class TOperMesSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TOperMesSelector(QWidget* owner = nullptr);

    // Opens the goods item's measures and stands on the given one.
    void OpenList(const QVariant& goods, const QVariant& measure);

    ClientDataSet cdsMeasureGetList;
};

// True when a measure was chosen: its id, its coefficient (1 for the base
// measure) and its short name; otherwise nothing changes.
bool SelectOperMeasure(QWidget* parent, const QVariant& goods, QVariant& measure, double& koef, QString& shortName);

} // namespace qrt::client
