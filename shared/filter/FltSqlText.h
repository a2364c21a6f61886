#pragma once

// The display text of a search: the query of each condition group and the
// summary query, written as the search viewer shows them (values as
// literals). The server never runs this text; it builds SearchSql's form.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qrt::filter {

class TTaskMasterClass;
struct SearchRequest;

// A relation of the query: its alias is "T" and the relation id.
struct TUnFltObj {
    int RelID = 0;
};

struct TTableList : TUnFltObj {
    QVariant id_RelParent;
    QString TableName;
    QString RelField;
    QString KeyField;
    bool isDetail = false;
    bool isExtParam = false;
};

struct TFltList : TTableList {
    QVariant NameField;
    QVariant id_Prop; // Null: a test on the relation's objects
    QString Par1;
    QString Par2;
    QVariant CondCode; // Null: no test
    QString FieldName;
    QString FieldType;
    int Kind = 0; // 0: taken from FieldType
    // In a summary query: a relation drawn in only so that the relations
    // below it can be joined; it is no grouping level.
    bool JoinOnly = false;
};

struct TAggList : TUnFltObj {
    QString FieldName;
    int AggCode = 0;
};

// The opening lines of a group query: select line, root table, joins.
void BuildFromSQL(const QList<TTableList>& entries, QStringList& lines);
// The condition text of a group and its external-parameter lines.
void BuildWhereSQL(const QList<TFltList>& entries, QStringList& whereLines, QStringList& extLines);
QString CondSQL(const TFltList& entry);
QString CondValueSQL(int kind, int code, const QString& par1, const QString& par2);
QString CondListSQL(int code, const QString& par1);
QString SQLLiteral(const QString& value, bool upperBound, int kind, int code);
QString AggSQL(const TAggList& entry);
void BuildExtParamLines(const QList<TFltList>& entries, QStringList& lines);
// The summary query over the found rows ("#Tmp2").
void BuildTreeSQLLists(const QList<TFltList>& levels, const QList<TAggList>& aggs, QStringList& selectItems,
    QStringList& orderItems, QStringList& fromLines, QStringList& groupItems);
QString BuildTreeSQL(const QList<TFltList>& levels, const QList<TAggList>& aggs);
void AppendListItem(QStringList& lines, const QString& item);
// Lines joined with CR LF after every line.
QString JoinLines(const QStringList& lines);

// The display of a whole request over a model.
struct SearchDisplay {
    QStringList groupQueries; // one per query run, CR LF after every line
    QStringList groupExtParams; // the external-parameter text of each (may be empty)
    QString treeQuery; // empty unless the run is grouped
};
SearchDisplay BuildSearchDisplay(const SearchRequest& request, const TTaskMasterClass& model);

} // namespace qrt::filter
