#pragma once

// The listening side of the transport. Each connection first names the
// class it wants; the server creates one object of that class for the
// connection on a thread of its own, runs the connection's calls there one
// after another and destroys the object there when the connection closes.

#include "ConnectionLimits.h"
#include "FrameCodec.h"
#include "RpcObject.h"

#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>

#include <functional>
#include <memory>

namespace qrt {

class RpcServer : public QObject {
    Q_OBJECT
public:
    // Runs on the connection's thread; may throw RpcError to refuse.
    using Factory = std::function<std::unique_ptr<RpcObject>(const RpcPeer&)>;

    explicit RpcServer(QObject* parent = nullptr);
    ~RpcServer() override;

    // Class names match without letter case ("svc_Qort.Qort").
    void registerClass(const QString& name, Factory factory);

    void setMaxFrameSize(qint64 size);
    qint64 maxFrameSize() const;
    // A connection that has not named its class by then is closed (default 30 s).
    void setHelloTimeout(int ms);
    // A connection whose object is not authenticated this long after the
    // welcome is closed (0, the default: never).
    void setLoginTimeout(int ms);
    // Open connections, logged in or not (0, the default: no limit).
    void setMaxConnections(int count);
    // Connections without a login (counted from the accept until a login
    // succeeds; not while a login request is answered), over all addresses
    // and from one address (0, the defaults: no limit). A new connection
    // beyond a limit closes the oldest connection without a login that has
    // not asked to log in for the grace (of its address first) with a
    // Connection error; without one it waits for room, nothing of it read,
    // and is refused with a Connection error when its hello time-out passes.
    // Logged-in connections and those logging in are never closed for room.
    void setMaxWithoutLogin(int total, int perAddress);
    // The grace above, counted from the accept or a failed login (default 5 s).
    void setLoginGrace(int ms);
    // The four limits at once, the login time-out in seconds.
    void setLimits(const ConnectionLimits& limits);
    // With a certificate and key every connection is TLS; without, plain.
    void setTls(const QSslCertificate& certificate, const QSslKey& key, const QList<QSslCertificate>& chain = {});
    // Reads PEM files; false with a Russian message in error.
    bool setTlsFiles(const QString& certificatePath, const QString& keyPath, QString* error);
    bool tlsEnabled() const;

    bool listen(const QHostAddress& address, quint16 port);
    bool isListening() const;
    quint16 serverPort() const;
    QHostAddress serverAddress() const;
    QString errorString() const;

    // Stops listening and closes every connection (their objects are
    // destroyed on their threads; calls in progress finish first).
    void close();
    int connectionCount() const;

private:
    struct Shared;
    class Listener;
    class Worker;
    void startConnection(qintptr descriptor);
    void connectionFinished(quint64 id);
    void stopConnections();

    std::shared_ptr<Shared> m_shared;
    Listener* m_listener;
};

// Lets connection threads run Qt's own event loop: GLib's wakes itself with a
// system call each time a socket notifier is turned on or off, twice for every
// answer written. The main thread keeps its loop. Call first thing in main,
// before any thread starts.
void usePlainThreadEventLoops();

} // namespace qrt
