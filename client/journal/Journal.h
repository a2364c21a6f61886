#pragma once

// The operations journal subsystem's face: its set-up registers the archive
// window's opener and the archive's services with the window catalogue.

#include "ArcConstants.h" // the "Параметры" panel's maker, registered by a later subsystem
#include "WindowCatalogue.h"

class QWidget;

namespace qrt::client {

class ClientDataSet;
class DataGrid;
class TfArc;
class WindowCatalogue;

void SetupJournal(WindowCatalogue& catalogue);

// The journal frame over a host's rows (an operation's children): its
// "Создать" shown, new operations made children of parentOper (none while
// it is below 1); onOperChanged hears of the operations it re-read or
// deleted rows for.
TfArc* EmbedOperJournal(
    QWidget* parent, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged = {});

// The journal's column setup dialog over another window's grid, under the
// caption (empty: the dialog's own): true on OK, with the columns reordered
// and the number of frozen columns chosen.
bool EditGridColumns(DataGrid* grid, int& frozenCount, const QString& caption = {});

// The journal frame a buffer window or a reservations window embeds.
EmbeddedJournal EmbedJournal(QWidget* parent, const QString& hostName, EmbeddedJournalUse use);

} // namespace qrt::client
