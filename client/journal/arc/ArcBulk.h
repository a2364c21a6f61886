#pragma once

// The journal's bulk actions on operations: which operations the selected
// rows name (each once; the current row only when nothing is selected), the
// one server call per action over their ids, and the server's answer of
// which operations it refused and why.

#include <QList>
#include <QString>

#include <optional>

namespace qrt::client {

// What the bulk rules read of one row.
struct ArcRowState {
    int id = 0;
    int kind = 0; // OperVid
    bool blocked = false;
    bool approved = false;
};

enum class ArcBulkAction { Visa, Unvisa, Delete };

// The operations of a bulk action: the selected rows, or the current one when
// none is selected; each id once in row order. Visa takes unapproved rows
// other than reservations (201) and rate differences (-1); un-visa approved
// rows; both un-visa and delete skip blocked rows and kinds below 0.
QList<int> BulkOperIds(
    ArcBulkAction action, const QList<ArcRowState>& selected, const std::optional<ArcRowState>& current);

// The operations "Перенести операции" moves: the current row's whatever it
// is, then each selected row's of kind 0 or above that is not blocked; each
// id once, in that order.
QList<int> ReplOperIds(const std::optional<ArcRowState>& current, const QList<ArcRowState>& selected);

struct ArcRefusal {
    int id = 0;
    QString reason;
};

// The server's answer: "id<TAB>reason" lines; empty when all went through.
QList<ArcRefusal> ParseBulkRefusals(const QString& answer);

// Runs the action's server member over the ids in one call; the refused ones.
QList<ArcRefusal> RunBulkAction(ArcBulkAction action, const QList<int>& ids);

// "Операция № 12: причина" lines under a heading, for the box that names the refused operations.
QString DescribeRefusals(const QList<ArcRefusal>& refused);

} // namespace qrt::client
