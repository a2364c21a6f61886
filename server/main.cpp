// svc_Qort: the application server, run as a systemd service or as a desktop
// program with a tray icon.

#include "ProcessMemory.h"
#include "QortAssembly.h"
#include "RpcServer.h"
#include "ServerInfo.h"
#include "ServerSettings.h"
#include "ServiceHost.h"
#include "tstSvcForm.h"
#include "uEventLogger.h"
#include "uRDM.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace qrt;
using namespace qrt::server;

namespace {

// A connected socket pair: onSignal writes to end 1 and the notifier watches end 0. It is global
// because a signal handler receives no context of its own.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    // Only async-signal-safe calls are allowed in a handler; write is one, QCoreApplication::quit
    // is not. The byte carries the request over to the event loop.
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT end the message loop.
void watchStopSignals(QCoreApplication& app)
{
    // The application object must exist before this call, since the notifier needs an event
    // dispatcher. If the pair cannot be made, both signals keep their default action and end the
    // process without server.close().
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls interrupted by the signal are resumed where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// Desktop mode: an error reaching the main loop is logged and the loop goes on.
class HostApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Qt does not carry exceptions through its event loop. Catching them at each delivery means a
    // failing handler costs one event, reported as not handled, and not the whole server.
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            eventLogger().LogMessage(
                QStringLiteral("Произошла ошибка ") + QString::fromUtf8(e.what()), EventType::Error, 0, 1);
        } catch (...) {
            eventLogger().LogMessage(QStringLiteral("Произошла ошибка "), EventType::Error, 0, 1);
        }
        return false;
    }
};

void say(bool silent, const QString& text)
{
    // Silent mode drops only the success messages; errors are written to stderr directly and
    // appear regardless.
    if (!silent)
        std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
}

QString configDirOf(const HostSwitches& sw)
{
    // The path is made absolute because installRun writes it into the unit, and systemd starts the
    // server from another working directory than the shell's.
    return sw.configDir.isEmpty() ? ServerSettings::defaultConfigDir() : QDir(sw.configDir).absolutePath();
}

// INSTALL / UNINSTALL: the unit, then the class registration.
int installRun(const HostSwitches& sw, const QString& unitDir)
{
    const QString configDir = configDirOf(sw);
    // With --unit-dir pointing elsewhere only the unit file is written or removed, and systemctl
    // is not called.
    const bool systemFolder = QDir(unitDir) == QDir(QString::fromLatin1(kDefaultUnitDir));
    QString error;
    // When both framework marks are set, installing wins here. With a backslash switch neither is
    // set, and the run goes straight on to the class registration.
    if (sw.frameworkInstall) {
        const UnitOptions o{QCoreApplication::applicationFilePath(), configDir, {}};
        if (!InstallService(unitDir, o, &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            std::fprintf(stderr, "Запустите установку с правами root или создайте файл сами:\n%s\n",
                unitText(o).toLocal8Bit().constData());
            return 1;
        }
        if (systemFolder) {
            // systemd has to reread its units before it can enable the new one, hence this order.
            QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("daemon-reload")});
            QProcess::execute(
                QStringLiteral("systemctl"), {QStringLiteral("enable"), QString::fromLatin1(kUnitFileName)});
        }
        say(sw.silent, QStringLiteral("Служба %1 установлена").arg(QString::fromLatin1(kServiceName)));
    } else if (sw.frameworkUninstall) {
        // disable runs while the unit file is still there; the daemon-reload further down comes
        // after the removal, so that systemd forgets the unit.
        if (systemFolder)
            QProcess::execute(
                QStringLiteral("systemctl"), {QStringLiteral("disable"), QString::fromLatin1(kUnitFileName)});
        if (!UninstallService(unitDir, &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        if (systemFolder)
            QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("daemon-reload")});
        say(sw.silent, QStringLiteral("Служба %1 удалена").arg(QString::fromLatin1(kServiceName)));
    }
    ClassRegistry registry(QDir(configDir).filePath(QString::fromLatin1(kRegistryFile)));
    const QUuid classId(QString::fromLatin1(TQort::kClassId));
    try {
        // These tests use the plain marks, so "\install" arrives here too. With INSTALL and
        // UNINSTALL both given, the registration is written and then deleted.
        if (sw.install) {
            registry.UpdateRegistry(true, classId, QString::fromLatin1(TQort::kProgId));
            registry.RegisterAppID(classId, QString::fromLatin1(kServiceName));
        }
        if (sw.uninstall) {
            registry.UnregisterAppID(classId);
            registry.UpdateRegistry(false, classId, QString::fromLatin1(TQort::kProgId));
        }
    } catch (const RegistryError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // A unit installed above stays in place when the registration fails; only the exit code
        // tells.
        return 1;
    }
    return 0;
}

// Loads the settings, applies --listen and starts the transport.
bool startServing(RpcServer& server, const HostSwitches& sw)
{
    ServerSettings settings = ServerSettings::load(configDirOf(sw));
    if (!sw.listen.isEmpty()) {
        // The switch overrides the file only for what it names: "localhost:8080" replaces host and
        // port, while ":8080" and "8080" keep the host. Without a colon the index is -1, and
        // mid(0) is the whole text.
        const qsizetype colon = sw.listen.lastIndexOf(u':');
        if (colon > 0)
            settings.listenHost = sw.listen.left(colon);
        settings.listenPort = quint16(sw.listen.mid(colon + 1).toUInt());
    }
    QString error;
    if (!startQortServer(server, settings, &error)) {
        eventLogger().LogMessage(error, EventType::Error, 0, 1);
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    usePlainThreadEventLoops();
    keepFreedMemory();
    QStringList args;
    // The arguments are converted by hand because QCoreApplication::arguments() needs an
    // application object, and which class to create depends on these very switches.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const HostSwitches sw = parseCommandLine(args);
    // Errors are only reported; the run goes on with the option concerned left empty.
    for (const QString& e : sw.errors)
        std::fprintf(stderr, "%s\n", e.toLocal8Bit().constData());
    const QString unitDir = sw.unitDir.isEmpty() ? QString::fromLatin1(kDefaultUnitDir) : sw.unitDir;

    // Marks a running server; a second instance starts all the same.
    LockFile lock;
    if (!HasInstallSwitch(sw))
        lock.acquire(LockFile::defaultPath());

    if (serviceModeChosen(sw, unitDir, processUserName())) {
        // Service mode and install runs need no display, so they use the plain core application
        // and create no form.
        QCoreApplication app(argc, argv);
        eventLogger();
        if (HasInstallSwitch(sw))
            return installRun(sw, unitDir);
        watchStopSignals(app);
        // Declared after the application object and so destroyed before it, on the early return as
        // well.
        RpcServer server;
        if (!startServing(server, sw))
            return 1;
        const int rc = app.exec();
        server.close(); // open client transactions roll back with their connections
        return rc;
    }

    HostApplication app(argc, argv);
    // Closing the window must not stop the server; the loop ends through closeRequested or a stop
    // signal.
    app.setQuitOnLastWindowClosed(false);
    eventLogger();
    watchStopSignals(app);
    TSvcForm form;
    QObject::connect(&form, &TSvcForm::closeRequested, &app, &QCoreApplication::quit);
    form.SetServiceMode(false);
    RpcServer server;
    if (!startServing(server, sw))
        return 1;
    const int rc = app.exec();
    server.close();
    return rc;
}
