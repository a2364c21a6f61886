#pragma once

// Filters of client data sets: typed conditions combined into expressions,
// and the grammar of a grid's title filter cells. No filter is ever built
// from or parsed into SQL text.

#include "DataPacket.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace qrt::client {

class RecordRef;

using RowPredicate = std::function<bool(const RecordRef&)>;

// What a filter needs from the data set whose rows it tests: a field's index
// by name (throws DataSetError for an unknown field), its type, and a row's
// value of a field.
struct FilterFields {
    std::function<int(const QString& name)> index;
    std::function<FieldType(int field)> type;
    std::function<QVariant(const RecordRef& row, int field)> value;
};

enum class FilterOp {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Contains, // the text occurs anywhere
    NotContains,
    StartsWith,
    In, // equal to one of the values
    NotIn,
    IsNull, // Empty or Null
    IsNotNull,
};

struct FilterCondition {
    QString field;
    FilterOp op = FilterOp::Equal;
    QVariantList values; // one value; the list for In and NotIn
    bool caseInsensitive = true;
    // Numbers within this distance count as equal (0.005 for typed amounts).
    double tolerance = 0.0;
    // A cell that lists several texts separated by ";": Equal and In mean
    // that the cell contains the value.
    bool multiValued = false;
    // Texts compare with every "'" removed on both sides.
    bool ignoreApostrophes = false;
};

// A filter: conditions, predicates and their combinations. The default
// expression lets every row pass.
class FilterExpr {
public:
    FilterExpr();

    static FilterExpr where(FilterCondition condition);
    static FilterExpr where(const QString& field, FilterOp op, const QVariant& value = {});
    static FilterExpr predicate(RowPredicate fn);
    static FilterExpr allOf(const QList<FilterExpr>& parts);
    static FilterExpr anyOf(const QList<FilterExpr>& parts);

    FilterExpr operator!() const;
    friend FilterExpr operator&&(const FilterExpr& a, const FilterExpr& b) { return allOf({a, b}); }
    friend FilterExpr operator||(const FilterExpr& a, const FilterExpr& b) { return anyOf({a, b}); }

    // True when the expression has no condition at all ("1=1").
    bool isTrue() const;
    // Field names used by the expression's conditions.
    QStringList fields() const;

    // Resolves field names once; throws DataSetError for an unknown field.
    RowPredicate compile(const FilterFields& fields) const;

    struct Node;

private:
    explicit FilterExpr(std::shared_ptr<const Node> node);
    std::shared_ptr<const Node> m_node;
};

// Evaluates one condition against a value of a field of the given type.
bool conditionMatches(const FilterCondition& c, FieldType type, const QVariant& value);

// Parses what the user typed into a title filter cell of a column showing
// the field. Grammar (keywords without letter case):
//   cell   := cond [ ("AND" | "OR" | "&" | "|") cond ]
//   cond   := "NULL" | "IS NULL" | "NOT NULL" | "IS NOT NULL"
//           | ("IN" | "NOT IN") [ "(" ] value { ";" value } [ ")" ]
//           | [ op ] value
//   op     := "=" | "<>" | "!=" | ">" | "<" | ">=" | "<=" | "~" | "!~" | "LIKE" | "NOT LIKE"
//   value  := text, or text in single or double quotes
// Without an operator a text field matches a fragment anywhere (";" lists
// alternatives), any other field equality. Numbers accept blanks, a comma or a
// point and compare within 0.005; dates are dd.mm.yyyy (a date against a
// date-time field means the whole day); Booleans "да"/"нет", "1"/"0",
// "true"/"false". A blank text gives the filter that passes every row;
// nullopt when the text cannot be read (errorText says why).
std::optional<FilterExpr> parseTitleFilter(
    const QString& text, const FieldDef& field, bool multiValued = false, QString* errorText = nullptr);

// The number in a typed or copied text: blanks and non-breaking spaces
// removed, a comma or a point as the decimal separator. nullopt when the
// text holds no number.
std::optional<double> parseTypedNumber(const QString& text);

} // namespace qrt::client
