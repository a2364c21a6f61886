#pragma once

// The SQL update provider: writes a client's changed rows back through the
// provider's statements, one function call per row in named notation.

#include "DataPacket.h"
#include "PgSession.h"
#include "ProviderCatalog.h"
#include "uEventLogger.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

namespace qrt::server {

class TSQLUpdateDSProvider;

// A row refused before it reached the database (a missing field, a
// statement that does not run); the message is the row's error text.
class ResolveError : public std::runtime_error {
public:
    explicit ResolveError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The text of a row whose statement is blank or absent: no statement is
// ever generated from the client's field names.
QString unsupportedChangeText();

// Resolves the rows of one provider's change packets.
class TSQLUpdResolver {
public:
    TSQLUpdResolver(TSQLUpdateDSProvider& provider, PgSession& session);

    // Binds and runs the statement of the row's kind; throws ResolveError or DbError.
    void ResolveWithSQL(const ChangePacket& changes, const ChangeRow& row);
    // The statement's arguments, in the statement's order, from the row's
    // fields looked up by name: "OLD_" binds the value before the change, an
    // unassigned field its old value.
    QList<NamedArg> BindSQLParams(
        const ChangePacket& changes, const ChangeRow& row, const ProviderStatement& statement) const;
    // Runs one statement on the data module's connection.
    void ExecSQLText(const ProviderStatement& statement, const QList<NamedArg>& params);

private:
    TSQLUpdateDSProvider& m_provider;
    PgSession& m_session;
};

// A provider that accepts changes: its three statements and its resolver,
// created at the first apply and kept.
class TSQLUpdateDSProvider {
public:
    using UserSource = std::function<QVariant()>;

    TSQLUpdateDSProvider(const ProviderDecl& decl, PgSession& session, UserSource user, TEventLogger& logger);

    const ProviderDecl& decl() const { return m_decl; }
    const ProviderStatement& ModifySQL() const { return m_decl.modify; }
    const ProviderStatement& InsertSQL() const { return m_decl.insert; }
    const ProviderStatement& DeleteSQL() const { return m_decl.remove; }
    // The logged-in user of the data module.
    QVariant sessionUser() const { return m_user ? m_user() : nullValue(); }

    // Applies the rows in change-log order, each under its own savepoint.
    // maxErrors -1 applies every row; otherwise the apply stops once the
    // failures exceed it. Outside a client transaction the apply is one
    // transaction of its own, committed only when the failures stay within
    // maxErrors. Every failed row is logged and reported.
    ApplyResult ApplyUpdates(const ChangePacket& changes, int maxErrors);

    TSQLUpdResolver& resolver();

private:
    void SQLUpdateDSUpdateError(const QString& message);

    const ProviderDecl& m_decl;
    PgSession& m_session;
    UserSource m_user;
    TEventLogger& m_logger;
    std::unique_ptr<TSQLUpdResolver> m_resolver;
};

} // namespace qrt::server
