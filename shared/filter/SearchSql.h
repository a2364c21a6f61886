#pragma once

// The search as the server runs it on PostgreSQL: tables and columns only
// from the model, quoted as identifiers; every value a typed parameter
// ($1, $2 ...), never part of the text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qrt::filter {

class TTaskMasterClass;
struct SearchRequest;

// One parameter: its PostgreSQL type ("text", "int4", "int8", "numeric",
// "timestamp", "date", "bool", "int4[]" ...), the typed value (a QVariantList
// for an array) and the same value as PostgreSQL's input text, to bind as
// text. Never Null.
struct SqlBind {
    QString pgType;
    QVariant value;
    QString text;
};

struct SafeSql {
    QString text;
    QList<SqlBind> binds; // $1 is binds[0]
};

struct SearchOptions {
    // The businesses the user may search; bound as one int4[] and tested on
    // the root relation's businessColumn in every group query.
    QList<int> businesses;
    QString businessColumn = QStringLiteral("id_business");
    // The root's columns that name a found row; the line column may be Null
    // and then matches every line of the row's operation.
    QStringList rowKeyColumns = {QStringLiteral("ID_Oper"), QStringLiteral("is_Mirr")};
    QString rowLineColumn = QStringLiteral("id_OperWare");
    // Objects a user limited to permits may see: a row passes when each of
    // the root's columns is Null or one of the ids (one int4[] parameter per
    // entry). Empty for a user who sees everything.
    struct Visible {
        QStringList columns;
        QList<int> ids;
    };
    QList<Visible> visibleOnly;
    // External parameters the server supports: the relation's KeyField →
    // a fixed predicate where %ROOT% stands for the root alias and %IDS% for
    // the int4[] of the chosen ids. A condition on any other is refused.
    QHash<QString, QString> extParamPredicates;
};

struct SafeSearch {
    // The found rows: the row columns (rowKeyColumns, then rowLineColumn),
    // the union of the group queries, without order.
    SafeSql found;
    // A grouped run: "WITH found AS (...) SELECT ..." with the level columns
    // L0, L1 ..., the aggregates F0, F1 ..., then for every AVG at position j
    // a hidden COUNT of the same column named N and j. Empty text otherwise.
    SafeSql tree;
};

// Checks the request against the model (CheckSearch) and builds it.
// Throws FilterError with the reason of a refusal.
SafeSearch BuildSafeSearch(const SearchRequest& request, const TTaskMasterClass& model, const SearchOptions& options);

// An identifier quoted for PostgreSQL; "a.b" is quoted part by part.
QString QuoteIdent(const QString& name);
// A pattern for ILIKE of codes 13 to 18: "%", "_" and "\" escaped.
QString LikePattern(int code, const QString& value);

} // namespace qrt::filter
