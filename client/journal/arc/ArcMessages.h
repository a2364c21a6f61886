#pragma once

// What the operations journal does with a window message about an operation:
// re-read all or only the changed rows, collect a new id, drop the rows of a
// deleted operation, or nothing; decided from the journal's state alone.

#include "WindowMessages.h"

namespace qrt::client {

// The journal's state as the messages see it.
struct ArcMessageState {
    bool readOnly = false; // report mode: change, refresh and delete messages are ignored
    bool busy = false; // a bulk action runs: positive change messages are dropped
    bool rowRefresh = false; // the user's option: re-read only the changed operations
};

enum class ArcReaction {
    Ignore,
    RefreshAll, // re-read the journal and stand on the operation
    RefreshRows, // re-read only the operation (or the collected ones)
    Collect, // add the operation to the collected ids
    ClearCollected,
    DeleteRows, // remove the operation's rows and tell the host
    StopBusy, // an editor refused a visa: the running bulk action stops
};

struct ArcMessageDecision {
    ArcReaction reaction = ArcReaction::Ignore;
    int operId = 0; // the operation concerned (positive)
    bool mirror = false;
    bool clearSelection = false;
};

ArcMessageDecision DecideArcMessage(WindowMessage message, qint64 wParam, qint64 lParam, const ArcMessageState& s);

} // namespace qrt::client
