#pragma once

// A data module served as the transport serves it, connected as the servers'
// least-privilege role to a fresh test database with a fixture of the test's
// own: log in, call members, read their errors and the event log.

#include "QrtValue.h"
#include "TestDatabase.h"
#include "svc_QortObject.h"

#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qrt::test {

class MemberTestBase : public DatabaseTest {
protected:
    // statements: the test's fixture, run on each fresh database.
    explicit MemberTestBase(const char* statements) { fixture = statements; }

    // Points the server at the test database as the servers' own role and
    // catches the event log.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (!ready())
            return;
        settings.configDir = dir.path();
        settings.install.dbServer = cluster.host + u',' + cluster.port;
        settings.install.catalog = db->name();
        settings.install.login = cluster.appUser;
        settings.install.password = "x";
        old = logger.setSink([this](const server::LogEntry& e) { entries.push_back(e); });
    }

    // false when SetUp skipped the test or failed.
    static bool ready() { return !IsSkipped() && !HasFatalFailure(); }

    void TearDown() override
    {
        obj.reset();
        if (old)
            logger.setSink(old);
        DatabaseTest::TearDown();
    }

    // A fresh data module logged in as the user; the log starts empty.
    void login(const char* user, const char* password)
    {
        obj = std::make_unique<server::QortObject>(settings, &host, logger);
        ASSERT_EQ(call("DoLogin", {user, password}).toInt(), 1);
        entries.clear();
    }

    QVariant call(const char* member, QVariantList args = {})
    {
        last = std::move(args);
        return obj->call(QString::fromLatin1(member), last).result;
    }

    int callInt(const char* member, QVariantList args = {}) { return call(member, std::move(args)).toInt(); }

    // The error text of a call that must raise ("<no error>" otherwise).
    QString errorOf(const char* member, QVariantList args = {})
    {
        try {
            call(member, std::move(args));
        } catch (const RpcError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }

    // The event log since the last login, one entry a line.
    QString log() const
    {
        QStringList lines;
        for (const server::LogEntry& e : entries)
            lines << e.text;
        return lines.join(u'\n');
    }

    QTemporaryDir dir;
    server::ServerSettings settings;
    server::LiveModules host;
    server::TEventLogger logger{"test"};
    server::TEventLogger::Sink old;
    std::vector<server::LogEntry> entries;
    std::unique_ptr<server::QortObject> obj;
    QVariantList last; // the arguments after the last call
};

} // namespace qrt::test
