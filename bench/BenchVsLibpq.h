// What the user waits for (a window or frame until painted, a data set
// opened) against libpq reading the same rows, side by side.
#pragma once

#include "BenchPg.h"
#include "BenchRatio.h"

#include <cstdio>
#include <functional>
#include <string>

namespace qrt::bench {

// Runs `ours` and libpq's read of `sql` once each to warm both, then `rounds`
// rounds side by side (`setup` untimed before each of ours), and reports the
// ratio at `path` with the rows `shownRows` counts after the last round, the
// rows libpq reads and both medians. `what` names our side in the note
// ("window to first paint"). A count that differs is said on stderr.
inline RatioResult reportVsLibpq(
    const char* path, PGconn* direct, const std::string& sql, int rounds, const char* what,
    const std::function<void()>& ours, const std::function<int()>& shownRows,
    const std::function<void()>& setup = [] {})
{
    setup();
    ours();
    fetchAllValues(direct, sql);
    const RatioResult r = sideBySide(
        rounds, ours, [&] { fetchAllValues(direct, sql); }, setup);
    const int shown = shownRows();
    const int hand = rowsOf(direct, sql);
    if (shown != hand)
        std::fprintf(stderr, "%s: %d rows shown, %d by libpq\n", path, shown, hand);
    char note[240];
    std::snprintf(note, sizeof note, "%d rows (libpq %d): %s %.1f ms, libpq %.1f ms", shown, hand, what, r.ours * 1e3,
        r.theirs * 1e3);
    reportRatio(path, 2.0, r, note);
    return r;
}

} // namespace qrt::bench
