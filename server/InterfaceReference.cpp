#include "InterfaceReference.h"

#include "ProviderCatalog.h"
#include "QortInterface.h"
#include "QortMembers.h"

#include <QStringList>

namespace qrt::server {

namespace {

QString kindText(ArgType t)
{
    switch (t) {
    case ArgType::Variant:
        return QStringLiteral("variant");
    case ArgType::Int32:
        return QStringLiteral("integer");
    case ArgType::Bool:
        return QStringLiteral("boolean");
    case ArgType::Double:
        return QStringLiteral("double");
    case ArgType::Date:
        return QStringLiteral("date-time");
    }
    return {};
}

QString modeText(ArgMode m)
{
    switch (m) {
    case ArgMode::In:
        return {};
    case ArgMode::RefIn:
        return QStringLiteral(" ref");
    case ArgMode::Out:
        return QStringLiteral(" out");
    case ArgMode::InOut:
        return QStringLiteral(" in-out");
    }
    return {};
}

QString resultText(ResultType r)
{
    switch (r) {
    case ResultType::Integer:
        return QStringLiteral("integer");
    case ResultType::Variant:
        return QStringLiteral("variant");
    case ResultType::Boolean:
        return QStringLiteral("boolean");
    case ResultType::None:
        return QStringLiteral("—");
    }
    return {};
}

QString failValueText(FailValue v)
{
    switch (v) {
    case FailValue::None:
        return QStringLiteral("Empty");
    case FailValue::MinusOne:
        return QStringLiteral("-1");
    case FailValue::Zero:
        return QStringLiteral("0");
    case FailValue::Null:
        return QStringLiteral("Null");
    case FailValue::EmptyText:
        return QStringLiteral("\"\"");
    case FailValue::False:
        return QStringLiteral("false");
    case FailValue::AsSet:
        return QStringLiteral("outputs as far as set");
    }
    return {};
}

QString failureText(const MemberBinding& b)
{
    switch (b.failure) {
    case Failure::LogReturn:
        return QStringLiteral("logged; answers ") + failValueText(b.failValue);
    case Failure::LogRaise:
        return QStringLiteral("logged; Server error");
    case Failure::RaiseNoLog:
        return QStringLiteral("Server error");
    case Failure::LogNothing:
        return QStringLiteral("logged; answers Empty");
    }
    return {};
}

QString argumentsText(const MemberDecl& m)
{
    QStringList args;
    for (const ArgDecl& a : m.args)
        args << toQString(a.name) + (a.optional ? QStringLiteral("?") : QString()) + QStringLiteral(": ")
                + kindText(a.type) + modeText(a.mode);
    return args.isEmpty() ? QStringLiteral("—") : args.join(QStringLiteral("; "));
}

QString servedText(const MemberDecl& m, const MemberBinding* b)
{
    static const QStringList own = {QStringLiteral("DoLogin"), QStringLiteral("ConfirmPassword"),
        QStringLiteral("id_User"), QStringLiteral("FIO"), QStringLiteral("isPPP"), QStringLiteral("SetBaseName"),
        QStringLiteral("LC_SetBaseName"), QStringLiteral("BeginTruns"), QStringLiteral("CommitTrans"),
        QStringLiteral("RollbackTrans")};
    if (own.contains(m.qName(), Qt::CaseInsensitive))
        return QStringLiteral("data module");
    if (!b)
        return QStringLiteral("not served");
    QString text;
    if (b->call == Call::None)
        text = QStringLiteral("no database call");
    else if (!b->procedure.empty())
        text = u'`' + toQString(b->procedure) + u'`';
    if (!b->changeProcedure.empty())
        text += QStringLiteral(" (new) / `") + toQString(b->changeProcedure) + QStringLiteral("` (change)");
    if (b->ownCode || b->result == Result::Own || b->kindSwitch != KindSwitch::None || b->call == Call::Query)
        text += text.isEmpty() ? QStringLiteral("own code") : QStringLiteral(", own code");
    return text;
}

QString escaped(QString text)
{
    return text.replace(u'|', QStringLiteral("\\|"));
}

QString statementText(const char* kind, const ProviderStatement& s)
{
    if (!s.runs())
        return QStringLiteral("%1: refused").arg(QLatin1String(kind));
    return QStringLiteral("%1: `%2`(%3)").arg(QLatin1String(kind), s.procedure, s.params.join(QStringLiteral(", ")));
}

QString fieldsText(const ProviderDecl& p)
{
    if (p.declaresFields) {
        QStringList f;
        for (const FieldDef& d : p.fields)
            f << d.notation();
        return f.join(QStringLiteral(", "));
    }
    if (!p.readFields.isEmpty())
        return QStringLiteral("the function's columns (the client reads ") + p.readFields.join(QStringLiteral(", "))
            + u')';
    return QStringLiteral("the function's columns");
}

} // namespace

QString interfaceReferenceMarkdown()
{
    QStringList out;
    out << QStringLiteral("# Interface reference of svc_Qort.Qort") << QString()
        << QStringLiteral(
               "Generated from the server's own tables (members: `shared/QortInterface.cpp` and "
               "`server/QortMembers.cpp`; providers: `server/ProviderCatalog*.cpp`). Do not edit: in `build/` run "
               "`QRT_WRITE_REFERENCE=1 server/tests/server_tests_InterfaceReferenceTest` to "
               "write it again; the test fails while this file differs from the tables. The wire "
               "format is in `protocol.md`.")
        << QString();

    const auto members = allMembers();
    out << QStringLiteral("## Members (%1)").arg(members.size()) << QString()
        << QStringLiteral("Arguments in declaration order: `name: kind`, `?` marks an optional argument (a left-out "
                          "integer arrives as -1, a variant as Missing), `out`/`in-out`/`ref` a by-reference argument "
                          "whose final value comes back in the answer. \"served by\" names the database function; "
                          "\"on failure\" is what a failing call does: logged and answering a failure value, or an "
                          "error answer of kind Server.")
        << QString() << QStringLiteral("| member | kind | arguments | result | served by | on failure |")
        << QStringLiteral("|---|---|---|---|---|---|");
    for (const MemberDecl& m : members) {
        const MemberBinding* b = findBinding(m.name);
        out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                   .arg(m.qName(), m.isProperty() ? QStringLiteral("property") : QStringLiteral("method"),
                       escaped(argumentsText(m)), resultText(m.result), escaped(servedText(m, b)),
                       b && b->call != Call::None ? failureText(*b) : QStringLiteral("—"));
    }

    const auto& providers = allProviders();
    out << QString() << QStringLiteral("## Providers (%1)").arg(providers.size()) << QString()
        << QStringLiteral("Parameters bind by position in the order given (catalogue notation: I integer, B "
                          "boolean, F double, DT date-time, S text, BCD decimal); `@id_User` is always the "
                          "logged-in user (an empty one of \"dsMSG\" does not filter). Fields are delivered in the "
                          "order given; \"the function's columns\" "
                          "means the packet carries the function's result columns with their database types. "
                          "Changes: read-only providers refuse ApplyUpdates rows; otherwise each changed, inserted "
                          "or deleted row runs its statement with the named fields (`OLD_` the value before the "
                          "change). Every provider answers GetRecords and ApplyUpdates; none answers Execute, "
                          "RowRequest or DataRequest.")
        << QString() << QStringLiteral("| provider | function | parameters | fields | changes |")
        << QStringLiteral("|---|---|---|---|---|");
    for (const ProviderDecl& p : providers) {
        QStringList params;
        for (const ProviderParam& param : p.params)
            params << param.type.notation().replace(0, param.type.name.size(), param.name);
        QString changes = QStringLiteral("read-only");
        if (p.updates == ProviderUpdates::Statements)
            changes = QStringList{statementText("modify", p.modify), statementText("insert", p.insert),
                statementText("delete", p.remove)}
                          .join(QStringLiteral("; "));
        out << QStringLiteral("| %1 | `%2` | %3 | %4 | %5 |")
                   .arg(p.name, p.procedure, params.isEmpty() ? QStringLiteral("—") : params.join(QStringLiteral(", ")),
                       escaped(fieldsText(p)), escaped(changes));
    }
    out << QString();
    return out.join(u'\n');
}

} // namespace qrt::server
