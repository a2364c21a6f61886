#pragma once

// The nature and distribution controls the operation editors share: a new
// formal or functional distribution of a business, added from the "+"
// beside its list, and Esc in the nature combo.

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace qrt::client {

class ClientDataSet;

// Asks the name ("Новое формальное распределения" / "Новое функциональное
// распределения"), adds the distribution to the header's business on the
// server and posts its id into the header's id_FormalDistrib
// (id_FuncDistrib): false when the user cancelled. A refusal throws.
bool AddNewDistribution(QWidget* owner, bool formal, ClientDataSet& header);
// The "+" beside a distribution list, with its hint; disabled until the
// list is read for a business.
QPushButton* DistribAddButton(QWidget* parent, const char* name, const QString& hint);
// The list and its "+" in one row.
QHBoxLayout* DistribRow(QComboBox* list, QPushButton* add);
// Esc in the nature combo picks its first item, "Расчет с контрагентом", as
// if the user chose it.
void EscPicksFirst(QComboBox* nature);

} // namespace qrt::client
