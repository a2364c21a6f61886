#pragma once

// The operations journal's look: its columns in their order (bands by "|",
// footer sums, the hidden extra-data columns), the fields it computes on the
// client (profitability, incoming and outgoing sums), the texts it draws in
// place of values (visa state, nature of an offset, an offset's profit) and
// the fonts and colours of its cells.

#include "DataSetModel.h"

#include <QList>

namespace qrt::client {

class ClientDataSet;

inline constexpr const char* kArcNumberFormat = "### ### ### ### ##0.00";

// The journal's columns in their design order.
QList<GridColumn> ArcColumns();

// The client-computed fields Rent, SummOperIn, SummOperOut, SummSysIn and
// SummSysOut, and the nature text of offsets; added once to a journal data
// set while it is closed (an open one is left as it is).
void AddArcCalcFields(ClientDataSet& dataSet);

// The background of a row whose operation header is not complete enough
// for a visa (neither current nor selected).
inline const QColor kArcIncompleteColor{254, 211, 219};

// Fonts and colours: bold rows of unapproved operations with a day
// difference, red bold names without a main record, the incomplete rows'
// background.
void StyleArcCell(const CellInfo& cell, CellStyle& style);

// The titles a column titled "Бюджет|..." carries; extra-data columns.
bool IsExtDataTitle(const QString& title);

} // namespace qrt::client
