#pragma once

// "Раздел" of the payments report: the section's name and the values of the
// parameter "Среднемес. затрата" that collect operations under it. The
// section and its values are saved together in one server transaction.

#include "ClientDataSet.h"

#include <QDialog>

class QAction;
class QLineEdit;

namespace qrt::client {

class DataGrid;

class TCR_Cat : public QDialog {
    Q_OBJECT

public:
    // sectionId -1: a new section of the report.
    TCR_Cat(int sectionId, int reportId, QWidget* owner);

    // Writes the section and its values; a failure keeps nothing and raises.
    void Save();

    QLineEdit* edName = nullptr;
    DataGrid* grdValues = nullptr;
    QAction* aDelete = nullptr;
    ClientDataSet cdsCCP;
    ClientDataSet cdsCCFlt;

private:
    void okClicked();
    void deleteValue();
    // A new empty value row, its cell ready for typing.
    void appendValue();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int m_id;
    int m_report;
};

// Edits the section (-1: a new one) of the report; true after OK and a
// successful save. The caller's id is not updated; errors reach the caller.
bool EditCustRepCat(int& sectionId, int reportId);

} // namespace qrt::client
