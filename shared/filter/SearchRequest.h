#pragma once

// The search request "@Search": the conditions, groups, grouping levels,
// aggregates and drill-down of one run, as the client sends them in one byte
// string parameter and the server decodes them (docs/filter.md).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace qrt::filter {

class TTaskMasterClass;

// One condition: on a property (propId) or on a relation's objects (no propId).
struct SearchCond {
    int relId = 0;
    std::optional<int> propId;
    int code = 0;
    QString par1;
    QString par2;

    friend bool operator==(const SearchCond&, const SearchCond&) = default;
};

// A grouping level: a property, or the relation's objects by their name.
struct SearchLevel {
    int relId = 0;
    std::optional<int> propId;

    friend bool operator==(const SearchLevel&, const SearchLevel&) = default;
};

// Aggregate codes.
enum AggCodes : int { AggSum = 0, AggAvg = 1, AggCount = 2, AggMax = 3, AggMin = 4 };

struct SearchAgg {
    int relId = 0;
    int propId = 0;
    int aggCode = AggSum;

    friend bool operator==(const SearchAgg&, const SearchAgg&) = default;
};

// A drill-down test: level (index into levels) equals the node's value, as
// the summary row typed it; Null for the node "<пусто>".
struct NodeCond {
    int level = 0;
    QVariant value;

    friend bool operator==(const NodeCond& a, const NodeCond& b);
};

struct SearchRequest {
    QList<SearchCond> general;
    QList<QList<SearchCond>> groups;
    QList<SearchLevel> levels;
    QList<SearchAgg> aggs;
    QList<NodeCond> node;

    // A grouped run: levels or aggregates given, and no drill-down.
    bool grouped() const { return (!levels.isEmpty() || !aggs.isEmpty()) && node.isEmpty(); }
    // The condition lists of the queries run: the general conditions alone
    // without groups, else each group followed by the general conditions.
    QList<QList<SearchCond>> queries() const;
    // A query of the run would test nothing: no condition at all, or an empty group.
    bool lacksConditions() const;

    friend bool operator==(const SearchRequest&, const SearchRequest&) = default;
};

// The longest value a condition may carry.
constexpr int kMaxValueLength = 1000;

// The most one request may carry. Every group runs with the general
// conditions, so the query grows with groups × conditions: the counts and
// their product are bounded before anything is built.
constexpr int kMaxGroupConds = 100; // the general conditions, and those of each group
constexpr int kMaxGroups = 20;
constexpr int kMaxLevels = 10; // also the most node conditions
constexpr int kMaxAggs = 10;
constexpr int kMaxQueryConds = 1000; // every group's conditions and the general ones it runs with, summed

// Throws FilterError when the request passes one of the bounds above.
void CheckSearchLimits(const SearchRequest& request);

// The parameter's bytes; decoding is strict about the layout (a FilterError
// names what was wrong) and checks nothing against a model.
QByteArray EncodeSearchRequest(const SearchRequest& request);
SearchRequest DecodeSearchRequest(const QByteArray& bytes);

// The conditions of a task as request conditions.
QList<SearchCond> SearchCondsOf(const TTaskMasterClass& task);

} // namespace qrt::filter
