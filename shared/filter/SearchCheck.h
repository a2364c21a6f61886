#pragma once

// A search request checked against a model: every member looked up, every
// code checked against the kinds offered, every value read strictly as its
// kind. What the safe query builder works from.

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::filter {

class TTaskMasterClass;
class TObjData;
class TPropData;
struct SearchRequest;
struct SearchCond;

// One value read as its kind: qint32 (ids), qint64 (integers), Decimal,
// QDateTime (naive, UTC spec), QString.
struct CheckedCond {
    const TObjData* rel = nullptr;
    const TPropData* prop = nullptr; // nullptr: a test on the relation's objects
    int kind = 0; // the property kind; 2 for a relation
    int code = 0;
    QVariantList values; // Par1's value, or every item of its list
    QVariant upper; // Par2's value (codes 9 and 10)
    bool anyTime = false; // a date value carries a time of day
};

struct CheckedLevel {
    const TObjData* rel = nullptr;
    const TPropData* prop = nullptr; // nullptr: the relation's objects by name
    int kind = 0; // 4 for a level by name
};

struct CheckedAgg {
    const TObjData* rel = nullptr;
    const TPropData* prop = nullptr;
    int aggCode = 0;
};

struct CheckedNode {
    int level = 0;
    QVariant value; // Null: the empty test
};

struct CheckedSearch {
    const TObjData* root = nullptr;
    QList<QList<CheckedCond>> queries; // SearchRequest::queries, in order
    QList<CheckedLevel> levels;
    QList<CheckedAgg> aggs;
    QList<CheckedNode> node;
    bool grouped = false;
};

// Throws FilterError naming the condition and the reason.
// CheckStructure checks the root, levels, aggregates and drill-down only.
CheckedSearch CheckStructure(const SearchRequest& request, const TTaskMasterClass& model);
CheckedSearch CheckSearch(const SearchRequest& request, const TTaskMasterClass& model);
CheckedCond CheckCond(const SearchCond& cond, const TTaskMasterClass& model);

// The relations a relation is reached through, root first, itself last.
QList<const TObjData*> RelChain(const TObjData* rel, const TTaskMasterClass& model);

} // namespace qrt::filter
