/*
 * Turns journal rows into operation ids, sends them to the server in one call and reads back the
 * refusals. BulkOperIds filters the rows, RunBulkAction sends the ids and parses the answer, and
 * DescribeRefusals words it for the user.
 */
#include "ArcBulk.h"

#include "ServerAccess.h"

#include <QSet>
#include <QStringList>

namespace qrt::client {

namespace {

bool takes(ArcBulkAction action, const ArcRowState& r)
{
    switch (action) {
    case ArcBulkAction::Visa:
        return !r.approved && r.kind != 201 && r.kind != -1;
    case ArcBulkAction::Unvisa:
        return r.approved && !r.blocked && r.kind >= 0;
    case ArcBulkAction::Delete:
        return !r.blocked && r.kind >= 0;
    }
    return false;
}

QString memberOf(ArcBulkAction action)
{
    switch (action) {
    case ArcBulkAction::Visa:
        return QStringLiteral("OP_OperListSetCheckDate");
    case ArcBulkAction::Unvisa:
        return QStringLiteral("OP_OperListDelCheckDate");
    case ArcBulkAction::Delete:
        break;
    }
    // Delete and any action without a case of its own end here, so a new action needs a case above
    // as well as in takes.
    return QStringLiteral("OP_OperListDel");
}

} // namespace

QList<int> BulkOperIds(
    ArcBulkAction action, const QList<ArcRowState>& selected, const std::optional<ArcRowState>& current)
{
    QList<ArcRowState> rows = selected;
    // The current row steps in only for an empty selection, not for one whose rows are all turned
    // down below.
    if (rows.isEmpty() && current)
        rows << *current;
    QList<int> ids;
    QSet<int> seen;
    for (const ArcRowState& r : rows)
        if (takes(action, r) && !seen.contains(r.id)) {
            seen.insert(r.id);
            ids << r.id;
        }
    return ids;
}

QList<int> ReplOperIds(const std::optional<ArcRowState>& current, const QList<ArcRowState>& selected)
{
    QList<int> ids;
    if (current)
        ids << current->id;
    for (const ArcRowState& r : selected)
        if (r.kind >= 0 && !r.blocked && !ids.contains(r.id))
            ids << r.id;
    return ids;
}

QList<ArcRefusal> ParseBulkRefusals(const QString& answer)
{
    QList<ArcRefusal> out;
    for (const QString& line : answer.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        // Without a tab the index is -1 and left takes the whole line: "12" gives id 12 with no
        // reason. Lines that do not start with a number are dropped.
        const int id = line.left(tab).toInt(&ok);
        if (ok)
            out.append({id, tab < 0 ? QString() : line.mid(tab + 1)});
    }
    return out;
}

QList<ArcRefusal> RunBulkAction(ArcBulkAction action, const QList<int>& ids)
{
    if (ids.isEmpty())
        return {};
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    // Ids 5 and 9 travel as the single argument "5,9".
    return ParseBulkRefusals(CallServer(memberOf(action), {list.join(u',')}).toString());
}

QString DescribeRefusals(const QList<ArcRefusal>& refused)
{
    QStringList lines{QStringLiteral("Не выполнено для операций:")};
    // The reason is put in last, so a "%1" inside it is not replaced. An empty list still yields
    // the heading.
    for (const ArcRefusal& r : refused)
        lines << QStringLiteral("Операция № %1: %2").arg(r.id).arg(r.reason);
    return lines.join(u'\n');
}

} // namespace qrt::client
