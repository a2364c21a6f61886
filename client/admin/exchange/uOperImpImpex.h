#pragma once

// "Импорт операций": a money register saved by another accounting system as
// an HTML page, one operation per table row, read into rows and created as
// unapproved operations of a chosen business (Imp_Oper_UnEdit) in one
// server transaction.

#include "ClientDataSet.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace qrt::client {

class DataGrid;
class TImportFileEdit;
class TfBsnSelector;

// The text of the cell a line holds: from after the first `nowrap">` (or,
// without one, after the first "<SPAN>") to the next "</SPAN>"; "&nbsp;" and
// "<br>" in any letter case become blanks and the other character references
// are decoded. Empty without "</SPAN>" or without either start marker.
QString ExtractImpexCellText(const QString& line);

// Makes the row set empty with its fields: OperDate, Summ, Narr, ReprName,
// OperType, OperNum, Acc, OperNum2.
void CreateImpexRows(ClientDataSet& rows);

// Fills the rows from the page: the table starts at the line holding
// "TD CLASS=R1C0" (its first cell), each line with "<TD" is the next cell and
// each with "<TR" the next row; cell 2 is the date, 3 the income, 4 the
// expense (negated), 5..8, 10 and 11 the texts, each taken from a line that
// holds "</SPAN>" (other lines leave the cell as read). Text that is not valid
// UTF-8 gives no rows; rows without any cell read are dropped. An unreadable date
// or sum stops with a UserError naming the row.
void ParseImpexText(const QByteArray& page, ClientDataSet& rows);
void ParseImpexHtml(const QString& fileName, ClientDataSet& rows);

class TOperImpImpex : public QWidget {
    Q_OBJECT

public:
    explicit TOperImpImpex(QWidget* parent = nullptr);

    // "Импортировать".
    void importClick();

    ClientDataSet* rows() { return &m_rows; }
    TfBsnSelector* fBsnSelector = nullptr;
    TImportFileEdit* edFile = nullptr;
    QLabel* lbCount = nullptr;
    QPushButton* btImport = nullptr;
    QPushButton* btExit = nullptr;
    QListWidget* lbNumbers = nullptr;
    DataGrid* grid = nullptr;

private:
    ClientDataSet m_rows;
};

void ShowOperImpImpex();

} // namespace qrt::client
