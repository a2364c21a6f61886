#pragma once

// The operation data sheet: the stored data of one operation (or of its
// pending revision) as a read-only sheet of parameters and values; objects
// without a counterpart in the main records are marked red.

#include "ClientDataSet.h"

#include <QWidget>

class QTableWidget;

namespace qrt::client {

class TfOperOldData : public QWidget {
    Q_OBJECT

public:
    explicit TfOperOldData(QWidget* parent = nullptr);

    // Reads the operation through "dsOperProp" and fills the sheet.
    void ShowOperData(int id_Oper);
    // Fills the sheet from the data set's current row.
    void FillFromDataSet(const ClientDataSet& data);
    void AddParamRow(const QString& name, const QVariant& value, bool marked);

    QTableWidget* grid() const { return StringGrid1; }
    // Whether the parameter row is drawn red and bold.
    bool isMarked(int row) const;

private:
    void clearSheet();

    QTableWidget* StringGrid1 = nullptr;
    ClientDataSet cdsOperNewData;
    int m_rows = 0;
};

} // namespace qrt::client
