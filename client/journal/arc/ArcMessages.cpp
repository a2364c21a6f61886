/*
 * Maps a window message and the journal's state to a decision record. It has no side effects, so
 * the caller carries out the reaction itself.
 */
#include "ArcMessages.h"

namespace qrt::client {

namespace {

ArcMessageDecision refresh(qint64 wParam, qint64 lParam, const ArcMessageState& s, bool clearSelection)
{
    ArcMessageDecision d;
    // The choice follows the user's option alone, so a caller that cannot refresh single rows has
    // to handle RefreshRows itself.
    d.reaction = s.rowRefresh ? ArcReaction::RefreshRows : ArcReaction::RefreshAll;
    d.operId = int(wParam);
    d.mirror = lParam == 1;
    d.clearSelection = clearSelection;
    return d;
}

} // namespace

ArcMessageDecision DecideArcMessage(WindowMessage message, qint64 wParam, qint64 lParam, const ArcMessageState& s)
{
    ArcMessageDecision d;
    switch (message) {
    case WM_OPERCHANGED:
        if (s.readOnly || wParam == 0)
            return d;
        // A negative wParam asks to collect, and the sign is dropped: -57 gives Collect with
        // operId 57. It is tested before busy, so ids are still gathered during a bulk action.
        if (wParam < 0) {
            d.reaction = ArcReaction::Collect;
            d.operId = int(-wParam);
            return d;
        }
        return s.busy ? d : refresh(wParam, lParam, s, true);
    case WM_REFRESHOPER:
        if (s.readOnly || wParam <= 0)
            return d;
        return refresh(wParam, lParam, s, false);
    case WM_OPERDELETED:
        if (s.readOnly || wParam <= 0)
            return d;
        d.reaction = ArcReaction::DeleteRows;
        d.operId = int(wParam);
        return d;
    case WM_OPERVISAREFUSED:
        d.reaction = ArcReaction::StopBusy;
        d.operId = int(wParam);
        return d;
    case WM_CLEARIDLIST:
        d.reaction = ArcReaction::ClearCollected;
        return d;
    default:
        return d;
    }
}

} // namespace qrt::client
