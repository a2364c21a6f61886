#pragma once

// The window "Суммы операций": the totals frame with "В Excel" and
// "Закрыть"; every opening makes a new top-level window that frees itself
// when closed.

#include <QWidget>

namespace qrt::client {

class ClientDataSet;
class DataGrid;
class TfArcSumm;

class TArcSumm : public QWidget {
    Q_OBJECT
public:
    TArcSumm();
    TfArcSumm* fArcSumm1 = nullptr;
};

// The tabbed totals of the data set's rows by kind of operation (flags as
// ArcSummKinds); the window, or nullptr when computing failed (then it was
// destroyed and the error dropped).
TArcSumm* ShowArcSumm(ClientDataSet& dataSet, int flags);
// The sums of the grid's numeric columns; the same on a failure.
TArcSumm* ShowArcSummGrid(DataGrid& grid);

} // namespace qrt::client
