// Connection settings: installation defaults, Key.ack, the INI section Base,
// and the server's own settings file.

#include "ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Stays in the global namespace beside QString, because googletest finds PrintTo by
// argument-dependent lookup. Failed comparisons then show the text in quotes, so an empty string
// or a trailing blank can be seen.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt::server;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test starts with its own empty
    // directory and these three values. The catalog is left alone on purpose of the checks:
    // JMV_MBase must come from the settings class itself.
    void SetUp() override
    {
        // The key, INI and settings files are looked up here; a test picks the source of its
        // connection by writing one of them or none.
        settings.configDir = dir.path();
        settings.install.dbServer = "db.local";
        settings.install.login = "app";
        settings.install.password = "install-pw";
    }

    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }

    // WriteOnly truncates, so a second call with the same name replaces the file. The file is
    // flushed and closed when f goes out of scope, before the settings are read.
    void writeRaw(const char* name, const QByteArray& data)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // XOR with one byte undoes itself, so the same call would also unscramble. With key 0x5C the
    // letter "d" (0x64) is stored as 0x38, and 0x38 ^ 0x5C gives 0x64 again.
    static QByteArray scramble(QByteArray data, quint8 key)
    {
        for (auto& b : data)
            b = char(quint8(b) ^ key);
        return data;
    }

    QTemporaryDir dir;
    ServerSettings settings;
};

TEST_F(SettingsTest, NoFileKeepsTheInstallationDefaults)
{
    const ConnectionSettings c = settings.initialConnection();
    EXPECT_EQ(c.server, "db.local");
    EXPECT_EQ(c.catalog, "JMV_MBase");
    EXPECT_EQ(c.login, "app");
    EXPECT_EQ(c.password, "install-pw");
}

TEST_F(SettingsTest, KeyAckIsReadUpToTheZeroByteAndAMissingPasswordIsEmpty)
{
    // Must equal the key given to scramble() below, or the names in the file cannot be recognized.
    settings.install.keyByte = 0x5C;
    // Names without letter case, blanks and control characters trimmed, the
    // text after the zero byte ignored, Catalog not taken from the file.
    writeRaw(ServerSettings::kKeyFile,
        scramble(QByteArray("\r\n  db=/run/pg,5433\r\nUSERNAME=svc\r\nCatalog=Other\r\n\t") + '\0'
                + QByteArray("Password=after-zero\r\n"),
            0x5C));
    // An INI beside it is not read when Key.ack exists.
    writeRaw(ServerSettings::kIniFile, "[Base]\nPassword=ini-pw\n");
    // Three passwords are within reach here: after-zero, ini-pw and install-pw. None may win,
    // since a Key.ack without a password means an empty one and not a fallback.
    const ConnectionSettings c = settings.initialConnection();
    EXPECT_EQ(c.server, "/run/pg,5433");
    EXPECT_EQ(c.login, "svc");
    EXPECT_EQ(c.password, ""); // empty: the integrated login is used
    EXPECT_EQ(c.catalog, "JMV_MBase");
}

TEST_F(SettingsTest, KeyAckRoundTripIsPrivateToItsOwner)
{
    settings.install.keyByte = 0x21;
    ASSERT_TRUE(WriteScrambledFile(path(ServerSettings::kKeyFile),
        {{"DB", "127.0.0.1,5432"}, {"UserName", "qrt"}, {"Password", "п=ароль"}}, 0x21));
    // In Qt's permission flags the group bits lie in 0x0070 and the bits for others in 0x0007; the
    // owner's bits lie higher and are masked out.
    EXPECT_EQ(QFile::permissions(path(ServerSettings::kKeyFile)) & 0x0077, 0); // no group or other bits
    QFile f(path(ServerSettings::kKeyFile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("qrt")); // scrambled on disk
    const ConnectionSettings c = settings.initialConnection();
    EXPECT_EQ(c.server, "127.0.0.1,5432");
    EXPECT_EQ(c.password, "п=ароль"); // only the first "=" separates
    // Another key byte reads something else.
    settings.install.keyByte = 0x22;
    // Reading with 0x22 what was written with 0x21 leaves each byte XORed with 0x03, so "DB" turns
    // into "GA" and no known name is found.
    EXPECT_NE(settings.initialConnection().login, "qrt");
}

TEST_F(SettingsTest, IniSectionBase)
{
    // The section is found in any letter case but is empty, and the DB of another section does not
    // count. Server and login then take the INI's own defaults, while the missing password falls
    // back to the installation's.
    writeRaw(ServerSettings::kIniFile, "[Other]\nDB=x\n[base]\n");
    ConnectionSettings c = settings.initialConnection();
    EXPECT_EQ(c.server, "127.0.0.1");
    EXPECT_EQ(c.login, "sa");
    EXPECT_EQ(c.password, "install-pw");

    // A Password key that is present but empty differs from a missing one: it gives an empty
    // password and hides install-pw. Blanks around the "=" are dropped.
    writeRaw(ServerSettings::kIniFile, "[Base]\nusername = who\ndb=h,1\nPassword=\n");
    c = settings.initialConnection();
    EXPECT_EQ(c.server, "h,1");
    EXPECT_EQ(c.login, "who");
    EXPECT_EQ(c.password, "");
}

TEST_F(SettingsTest, ServerSettingsFile)
{
    // Covers values that need parsing: the address is split at the colon, the blank after the
    // comma in the catalog list is dropped, and 0x1F is read as hexadecimal. Bad numbers fall back
    // one by one without spoiling their neighbours.
    writeRaw(ServerSettings::kConfFile,
        "[Server]\nListen=0.0.0.0:2211\nTlsCertificate=/etc/c.pem\n"
        "AllowedCatalogs=JMV_MBase, Demo\nAllowClientServerChange=yes\nLoginTimeout=45\nMaxConnections=x\n"
        "MaxConnectionsWithoutLogin=0\nMaxConnectionsWithoutLoginPerAddress=3\n"
        "[Install]\nDefaultPassword=s3\nKeyByte=0x1F\nIntegratedUser=qrt\n");
    const ServerSettings s = ServerSettings::load(dir.path());
    EXPECT_EQ(s.listenHost, "0.0.0.0");
    EXPECT_EQ(s.listenPort, 2211);
    EXPECT_EQ(s.tlsCertificate, "/etc/c.pem");
    EXPECT_TRUE(s.allowClientServerChange);
    EXPECT_EQ(s.limits.loginTimeoutSec, 45);
    EXPECT_EQ(s.limits.maxConnections, 200); // not a number: the default
    EXPECT_EQ(s.limits.maxWithoutLogin, 32); // not positive: the default
    EXPECT_EQ(s.limits.maxWithoutLoginPerAddress, 3);
    EXPECT_TRUE(s.catalogAllowed("Demo"));
    EXPECT_FALSE(s.catalogAllowed("demo")); // database names keep their case
    EXPECT_EQ(s.install.password, "s3");
    EXPECT_EQ(s.install.keyByte, 0x1F);
    EXPECT_EQ(s.install.integratedUser, "qrt");

    // A directory that does not exist is no error; load() returns the defaults, with server
    // changes by clients switched off.
    const ServerSettings d = ServerSettings::load(QDir(dir.path()).filePath("missing"));
    EXPECT_FALSE(d.allowClientServerChange);
    EXPECT_EQ(d.limits.loginTimeoutSec, 30);
    EXPECT_TRUE(d.catalogAllowed("JMV_MBase"));
    EXPECT_FALSE(d.catalogAllowed("postgres"));
}

TEST(ServerAddress, SplitsHostAndPort)
{
    struct Case {
        const char* text;
        const char* host;
        const char* port;
    };
    // Either a comma or a colon may precede the port, and an empty port means that the text named
    // none. A socket directory keeps its slashes: "/run/pg,6000" gives "/run/pg" and "6000".
    for (const Case& c : std::initializer_list<Case>{{"127.0.0.1", "127.0.0.1", ""}, {"db,5433", "db", "5433"},
             {"db:5433", "db", "5433"}, {"/var/run/postgresql", "/var/run/postgresql", ""},
             {"/run/pg,6000", "/run/pg", "6000"}}) {
        const auto [host, port] = splitServer(QString::fromLatin1(c.text));
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

} // namespace
