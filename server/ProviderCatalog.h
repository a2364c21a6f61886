#pragma once

// The catalogue of the 200 data providers every data module offers: the
// procedure each one runs, its parameters, its declared fields, the data set
// name and command time-out, and for the updatable ones the statement that
// writes back each kind of changed row.

#include "DataPacket.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace qrt::server {

enum class ProviderUpdates {
    ReadOnly, // the client never applies changes
    Statements, // changes resolve through the provider's statements
};

// One catalogue row as written: parameters and fields in the catalogue
// notation, items separated by ", "; "" for no parameters or none declared.
struct ProviderRow {
    const char* name; // "dsBuis"
    const char* procedure; // "Dic_businessGetList"
    ProviderUpdates updates;
    const char* params; // "@Disabled B"
    const char* fields; // "id_business AI, Id_Currency I, Name S50"
};

enum class StatementKind {
    None, // no statement for this kind of row
    Blank, // a statement whose text is empty
    Call, // runs one procedure with named arguments
};

// A statement as written: each name is both the procedure's named argument
// and the field whose value it binds; a leading "OLD_" (any letter case)
// binds the field's value before the change.
struct StatementRow {
    StatementKind kind;
    const char* procedure;
    const char* params; // "id_comment, id_ContrAgent"
};

struct ProviderStatementsRow {
    const char* provider;
    StatementRow modify;
    StatementRow insert;
    StatementRow remove;
};

// A provider's data set where it has a name of its own, with its command
// time-out in seconds.
struct DataSetRow {
    const char* provider;
    const char* dataSet;
    int timeoutSeconds;
};

// Columns the client reads from a provider that declares no fields: the
// declared fields of another provider whose row layout it shares ("" for
// none), then further names.
struct ReadFieldsRow {
    const char* provider;
    const char* sameAs; // "dsArcOld"
    const char* fields; // "id_business, Name"
};

// A parameter list that replaces a catalogue row's: the list the client
// windows send where the row declares none or fewer, or ids declared in a
// type that cannot hold every id.
struct ParamListRow {
    const char* provider;
    const char* params; // "@id_Oper I, @is_Mirr B"
};

// The rows by domain, in catalogue order.
std::span<const ProviderRow> referenceProviderRows();
std::span<const ProviderRow> operationProviderRows();
std::span<const ProviderRow> reportProviderRows();
std::span<const ProviderRow> documentProviderRows();
std::span<const ProviderStatementsRow> providerStatementRows();
std::span<const DataSetRow> providerDataSetRows();
std::span<const ReadFieldsRow> providerReadFieldRows();
std::span<const ParamListRow> providerParamListRows();

inline constexpr int kDefaultProviderTimeout = 30;

struct ProviderParam {
    QString name; // with "@"
    FieldDef type; // type.name: the name without "@"
};

struct ProviderStatement {
    StatementKind kind = StatementKind::None;
    QString procedure;
    QStringList params; // as written, "OLD_" kept

    // Only a call runs; rows of a kind without one are refused.
    bool runs() const { return kind == StatementKind::Call; }
};

// The field a statement parameter reads and whether it asks for the old value.
struct StatementParam {
    QString field;
    bool old = false;
};
StatementParam splitStatementParam(QStringView name);

struct ProviderDecl {
    QString name;
    QString procedure;
    QString dataSet; // empty where none is named
    QList<ProviderParam> params; // the row's list or its replacement, in order
    ProviderUpdates updates = ProviderUpdates::ReadOnly;
    bool declaresFields = false;
    QList<FieldDef> fields; // declared fields, in packet order
    int timeoutSeconds = kDefaultProviderTimeout;
    ProviderStatement modify;
    ProviderStatement insert;
    ProviderStatement remove;
    QStringList readFields; // undeclared providers: what the client reads

    const ProviderStatement& statement(ChangeKind kind) const;
    // Field index by name without letter case; -1 when not declared.
    int fieldIndex(QStringView fieldName) const;
};

// A provider as one row declares it (no side-table rows applied); what does
// not parse is added to errors.
ProviderDecl providerFromRow(const ProviderRow& row, QStringList& errors);

// Every provider, in catalogue order; built once.
const QList<ProviderDecl>& allProviders();
const ProviderDecl* findProvider(QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Problems found while building the catalogue (notation that does not parse,
// side-table rows naming no provider, statements on a read-only provider).
// Empty for a sound catalogue.
const QStringList& providerCatalogErrors();

// Statement parameters whose field the provider neither declares nor (when
// it declares none) is known to return, as "kind: parameter".
QStringList statementFieldGaps(const ProviderDecl& provider);

} // namespace qrt::server
