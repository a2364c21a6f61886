#pragma once

// The operations journal subsystem's face: its set-up registers the archive
// window's opener and the archive's services with the window catalogue.

#include "WindowCatalogue.h"

#include <functional>

class QWidget;

namespace qrt::client {

class ClientDataSet;
class TfArc;
class WindowCatalogue;

void SetupJournal(WindowCatalogue& catalogue);

// The journal frame over a host's rows (an operation's children): its
// "Создать" shown, new operations made children of parentOper (none while
// it is below 1); onOperChanged hears of the operations it re-read or
// deleted rows for.
TfArc* EmbedOperJournal(
    QWidget* parent, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged = {});

// The journal frame a buffer window or a reservations window embeds.
EmbeddedJournal EmbedJournal(QWidget* parent, const QString& hostName, EmbeddedJournalUse use);

// The named-constants frame of a business, made under a parent, and how it
// is pointed at a business.
struct NamedConstantsFrame {
    QWidget* frame = nullptr;
    std::function<void(int business)> setBusiness;
};
using NamedConstantsMaker = std::function<NamedConstantsFrame(QWidget* parent)>;

// The maker of the frame the journal's "Параметры" panel holds, registered
// by the subsystem that owns the named constants; until then (empty) the
// button stays disabled. Journals made afterwards hold the frame.
void SetNamedConstantsMaker(NamedConstantsMaker make);
const NamedConstantsMaker& GetNamedConstantsMaker();

} // namespace qrt::client
