/*
 * Serves objects over TCP, plain or TLS, giving each accepted connection a thread and a Worker of
 * its own. The listener hands the raw descriptor to startConnection, which records an Entry in the
 * shared map and starts the thread. The worker then opens the socket, asks to be admitted under
 * the limits, takes a hello that names a class, creates that class's object and answers framed
 * requests in order. Settings, factories and entries sit in Shared behind one mutex, while
 * sockets, the reader and the object belong to the connection's thread. Teardown starts with
 * finish on that thread, and the server's side then waits for the thread and deletes it.
 */
#include "RpcServer.h"

#include "PacketCodec.h"
#include "RpcMessage.h"
#include "SocketIo.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <map>

namespace qrt {

// What the server and its connection threads share.
struct RpcServer::Shared {
    Shared() { clock.start(); }

    // Held by the server's methods and by the connection threads whenever they touch the fields
    // below. It is not recursive, so code running under it must not call updateEntry, a setter or
    // anything else that locks again.
    mutable QMutex mutex;
    QHash<QString, Factory> classes; // by lower-case name
    qint64 maxFrameSize = kDefaultMaxFrameSize;
    int helloTimeoutMs = 30000;
    int loginTimeoutMs = 0;
    int loginGraceMs = 5000;
    // Zero in this and the next two fields means no limit, and admit tests for that before
    // comparing.
    int maxConnections = 0;
    int maxWithoutLogin = 0;
    int maxWithoutLoginPerAddress = 0;
    bool tls = false;
    QSslConfiguration tlsConfig;
    QElapsedTimer clock; // milliseconds since the server was made

    // Made by startConnection before the thread starts and removed by connectionFinished or
    // stopConnections. Worker deletes itself, so the worker pointer may be used only under the
    // mutex and while done is false; finish sets done before it queues the deletion.
    struct Entry {
        QThread* thread = nullptr;
        Worker* worker = nullptr;
        bool done = false;
        bool queued = false; // waits for room, not yet counted
        bool admitted = false; // counted against the limits
        bool loggedIn = false;
        bool loggingIn = false; // a login request is being answered
        bool leaving = false; // refused or closed for room, no longer counted
        // Set on admission and again after a request that leaves the client without a login. Grace
        // is measured from here, not from the time the connection was accepted.
        qint64 quietSince = 0; // without a login and not logging in since (clock)
        QHostAddress address;
    };
    std::map<quint64, Entry> connections; // by id, so in the order accepted
    quint64 nextId = 1;

    enum class Admission { In, Wait, Refused };
    // Counts connection id in when there is room (mutex held), or makes room
    // by closing the oldest connection that has stayed without a login and
    // without asking to log in past the grace (of its own address first).
    // Otherwise it waits; the newest waiting connection takes the next room,
    // and with too many waiting the oldest of them is refused. On the last
    // try, or when it was pushed out so, it is refused with text.
    Admission admit(quint64 id, const QHostAddress& address, bool lastTry, Worker*& closeForRoom, QString& text);
};

RpcServer::Shared::Admission RpcServer::Shared::admit(
    quint64 id, const QHostAddress& address, bool lastTry, Worker*& closeForRoom, QString& text)
{
    // Stays null unless one connection has to go; the caller then posts closeForRoom to that
    // worker.
    closeForRoom = nullptr;
    const qint64 now = clock.elapsed();
    Entry& self = connections[id];
    self.address = address;
    int open = 0;
    int waiting = 0;
    int waitingHere = 0;
    int queued = 0;
    int ahead = 0; // waiting for room and newer than this one
    int aheadHere = 0;
    // The map runs in id order, so the first match kept in each of these three pointers is the
    // oldest one.
    Entry* oldestQueued = nullptr;
    Entry* idle = nullptr;
    Entry* idleHere = nullptr;
    for (auto& [other, e] : connections) {
        // An entry marked done or leaving no longer takes room, even if its socket is still open
        // for a moment.
        if (other == id || e.done || e.leaving)
            continue;
        const bool here = e.address.isEqual(address, QHostAddress::TolerantConversion);
        if (e.queued) {
            ++queued;
            oldestQueued = oldestQueued ? oldestQueued : &e;
            ahead += other > id ? 1 : 0;
            aheadHere += other > id && here ? 1 : 0;
            continue;
        }
        // Accepted, but its own thread has not asked for admission yet, so it takes no room and is
        // not in the queue.
        if (!e.admitted)
            continue;
        ++open;
        // A login being answered protects the connection in the same way as a finished one: it is
        // not counted as waiting and cannot be picked as idle.
        if (e.loggedIn || e.loggingIn)
            continue;
        ++waiting;
        waitingHere += here ? 1 : 0;
        // With a grace of 5000 ms, a connection quiet since 12000 can be closed from clock value
        // 17000 on.
        if (now - e.quietSince >= loginGraceMs) {
            idle = idle ? idle : &e;
            idleHere = idleHere || !here ? idleHere : &e;
        }
    }
    // Newer waiting connections count as if they were already in, which is what gives the newest
    // one the next room. With a limit of 10, 9 open and one newer connection waiting, 9 + 1
    // reaches 10, so the older one goes on waiting although one place is free.
    const auto fullHere
        = [&](int w) { return maxWithoutLoginPerAddress > 0 && w + aheadHere >= maxWithoutLoginPerAddress; };
    const auto fullWaiting = [&](int w) { return maxWithoutLogin > 0 && w + ahead >= maxWithoutLogin; };
    const auto fullOpen = [&](int o) { return maxConnections > 0 && o + ahead >= maxConnections; };
    // The text depends on the counts of this try: if the total is full it names that limit,
    // otherwise it blames connections without a login.
    const auto refuse = [&] {
        self.queued = false;
        self.leaving = true;
        text = fullOpen(open) ? QStringLiteral("Сервер перегружен: открыто наибольшее допустимое число соединений (%1)")
                                    .arg(maxConnections)
                              : QStringLiteral("Сервер перегружен: слишком много соединений без входа в систему");
        return Admission::Refused;
    };
    // An earlier newcomer pushed this connection out of the queue. It learns of that here, at its
    // next poll, and gets its refusal even if room has appeared since.
    if (self.leaving)
        return refuse();
    // Setting quietSince here means time spent waiting for room does not use up the grace.
    const auto admitSelf = [&] {
        self.queued = false;
        self.admitted = true;
        self.quietSince = now;
        return Admission::In;
    };
    if (!fullHere(waitingHere) && !fullWaiting(waiting) && !fullOpen(open))
        return admitSelf();
    // When the address's own limit is full, closing a stranger would not help, so only an idle
    // connection of the same address will do. Otherwise the oldest idle one of whichever address
    // is taken.
    Entry* room = fullHere(waitingHere) ? idleHere : idle;
    if (room) {
        const int here = room->address.isEqual(address, QHostAddress::TolerantConversion) ? 1 : 0;
        // Closes a connection only if that alone makes enough room. With a limit of 10, 10 open
        // and nobody ahead, 10 - 1 leaves 9 and the newcomer gets in; with one newer connection
        // waiting, 9 + 1 is still full and nothing is closed.
        if (!fullHere(waitingHere - here) && !fullWaiting(waiting - 1) && !fullOpen(open - 1)) {
            // Marked at once, before its worker has even heard of it, so another newcomer neither
            // counts it nor picks it a second time.
            room->leaving = true;
            closeForRoom = room->worker;
            return admitSelf();
        }
    }
    if (lastTry)
        return refuse();
    // The queue is as long as the largest of the three limits: 100, 20 and 5 allow 100 waiting. At
    // least one limit is above zero here, since with none set the connection would have been
    // admitted above.
    const int maxQueued = qMax(maxConnections, qMax(maxWithoutLogin, maxWithoutLoginPerAddress));
    // Only a connection entering the queue can push another out; one that is merely polling again
    // already has its place.
    if (!self.queued && queued >= maxQueued && oldestQueued) {
        // It refuses itself when it looks again.
        oldestQueued->queued = false;
        oldestQueued->leaving = true;
    }
    self.queued = true;
    return Admission::Wait;
}

class RpcServer::Listener : public QTcpServer {
public:
    explicit Listener(RpcServer* server)
        : QTcpServer(server)
        , m_server(server)
    {
    }

protected:
    // Replaces the default, which would create a QTcpSocket on the listener's thread. Only the
    // descriptor is passed on, so the socket can be made on the connection's own thread.
    void incomingConnection(qintptr descriptor) override { m_server->startConnection(descriptor); }

private:
    RpcServer* m_server;
};

// The most read from a connection at once.
constexpr qint64 kReadChunk = 1 << 20;
// How long the next request is waited for awake after an answer.
constexpr int kRequestSpinMicroseconds = 50;
// How often a connection waiting for room looks again.
constexpr int kRoomPollMs = 50;

// One connection; lives on its own thread.
class RpcServer::Worker : public QObject {
public:
    // Runs on the server's thread, under the shared mutex, so it only stores its arguments. It has
    // no parent, because moveToThread refuses an object that has one.
    Worker(std::shared_ptr<Shared> shared, quint64 id, qintptr descriptor)
        : m_shared(std::move(shared))
        , m_id(id)
        , m_descriptor(descriptor)
    {
    }

    // First code to run on the connection's thread, called from the thread's started signal. The
    // address must be known before admit, which applies the per-address limit to it, and nothing
    // is read before admission.
    void start()
    {
        bool tls = false;
        QSslConfiguration config;
        int helloTimeoutMs = 0;
        {
            // Copies the settings once, so a later change of the frame size, TLS or hello time-out
            // affects only connections that start afterwards.
            QMutexLocker lock(&m_shared->mutex);
            m_reader.setMaxFrameSize(m_shared->maxFrameSize);
            tls = m_shared->tls;
            config = m_shared->tlsConfig;
            helloTimeoutMs = m_shared->helloTimeoutMs;
        }
        // A peer that never names its class does not keep a thread for ever;
        // one still waiting for room by then is refused.
        QTimer::singleShot(helloTimeoutMs, this, [this] {
            if (m_waiting)
                retryAdmission(true);
            else if (!m_object && !m_closing && !m_finishing && hasSocket())
                closeWithError(QStringLiteral("Соединение не назвало класс объекта вовремя"));
        });
        if (tls ? !openTls(config) : !openPlain()) {
            finish();
            return;
        }
        m_peer.encrypted = tls;
        switch (admit(false)) {
        case Shared::Admission::In:
            break;
        case Shared::Admission::Wait:
            waitForRoom();
            return;
        case Shared::Admission::Refused:
            return;
        }
        // Bytes that were buffered before admission may not cause another readyRead, so they are
        // looked at here.
        if (m_socket && m_socket->bytesAvailable() > 0)
            onReadyRead();
    }

    // Closes the connection: the object is destroyed here, on its thread,
    // then the thread ends. Safe to call more than once.
    void finish()
    {
        if (m_finishing)
            return;
        // Set first, so that signals raised while the socket goes down find the connection already
        // finishing and do nothing.
        m_finishing = true;
        // From here the entry is out of the counts, and stopConnections will not post to this
        // worker any more.
        updateEntry([](Shared::Entry& e) { e.done = true; });
        // Out of the socket's own signal before it goes.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The object goes first, while the connection's other members still exist. The
                // socket is disconnected before abort, since abort can emit disconnected.
                destroyObject();
                if (m_socket) {
                    m_socket->disconnect(this);
                    m_socket->abort();
                    delete m_socket;
                    m_socket = nullptr;
                }
                m_plain.reset();
                QThread* thread = QThread::currentThread();
                // The deletion is carried out when the thread's event loop ends, so asking for it
                // before quit is enough and the worker dies on its own thread.
                deleteLater();
                thread->quit();
            },
            Qt::QueuedConnection);
    }

    // Closes a connection that has not logged in, to make room for a new one;
    // one that logged in meanwhile stays.
    void closeForRoom()
    {
        if (m_closing || m_finishing || !hasSocket())
            return;
        // The login succeeded between being picked and this queued call. The mark is taken back so
        // the connection counts again; the newcomer is already in, so the open count may stand one
        // above the limit, 11 with a limit of 10.
        if (m_object && m_object->authenticated()) {
            updateEntry([](Shared::Entry& e) { e.leaving = false; });
            return;
        }
        closeWithError(QStringLiteral("Соединение закрыто: слишком много соединений без входа в систему"));
    }

private:
    // Changes this connection's entry under the lock.
    template <typename Change> void updateEntry(Change change)
    {
        QMutexLocker lock(&m_shared->mutex);
        auto it = m_shared->connections.find(m_id);
        // After stopConnections has taken the entries away there is nothing to change, and the
        // call does nothing.
        if (it != m_shared->connections.end())
            change(it->second);
    }

    // Counts this connection in, or says it must wait; a refused one is
    // closed with the reason.
    Shared::Admission admit(bool lastTry)
    {
        QString refusal;
        Shared::Admission result;
        {
            QMutexLocker lock(&m_shared->mutex);
            Worker* other = nullptr;
            result = m_shared->admit(m_id, m_peer.address, lastTry, other, refusal);
            // Posted under the lock: the other connection's worker cannot go meanwhile.
            if (other)
                QMetaObject::invokeMethod(
                    other, [other] { other->closeForRoom(); }, Qt::QueuedConnection);
        }
        // Closing comes after the lock is released: it can emit disconnected at once, which leads
        // to finish and updateEntry, and those lock the same mutex.
        if (result == Shared::Admission::Refused)
            closeWithError(refusal);
        return result;
    }

    // Nothing is read from a connection waiting for room; it looks again
    // until it is counted in or its hello time-out passes.
    void waitForRoom()
    {
        m_waiting = true;
        setReading(false);
        m_roomTimer = new QTimer(this);
        m_roomTimer->setInterval(kRoomPollMs);
        QObject::connect(m_roomTimer, &QTimer::timeout, this, [this] { retryAdmission(false); });
        m_roomTimer->start();
    }

    void retryAdmission(bool lastTry)
    {
        if (!m_waiting || m_closing || m_finishing || !hasSocket())
            return;
        const Shared::Admission result = admit(lastTry);
        if (result == Shared::Admission::Wait)
            return;
        m_waiting = false;
        m_roomTimer->stop();
        m_roomTimer->deleteLater();
        m_roomTimer = nullptr;
        if (result == Shared::Admission::In) {
            // Reading is turned on before onReadyRead is called by hand. Data that arrived during
            // the wait has already given its signal, so without this call a client that sent its
            // hello early might never be answered.
            setReading(true);
            onReadyRead();
        }
    }

    void setReading(bool on)
    {
        if (m_plain)
            m_plain->setReading(on);
        else if (m_socket)
            m_socket->setReadBufferSize(on ? 0 : kReadChunk);
    }

    // Records whether the object is logged in; one that is not (again) gets
    // the login time-out. After a login request the connection counts as one
    // without a login again unless it succeeded, its grace starting anew.
    void noteLogin(bool loginCall = false)
    {
        const bool in = m_object && m_object->authenticated();
        const bool changed = !m_loginNoted || in != m_loggedIn;
        if (!changed && !loginCall)
            return;
        m_loginNoted = true;
        m_loggedIn = in;
        updateEntry([this, in](Shared::Entry& e) {
            e.loggedIn = in;
            e.loggingIn = false;
            // A login that succeeds cancels a pending request to make room; closeForRoom, if
            // already queued, sees the same thing and stays away.
            e.leaving = e.leaving && !in;
            if (!in)
                e.quietSince = m_shared->clock.elapsed();
        });
        // A failed login renews the grace but not the time-out: changed is false then, so repeated
        // wrong logins do not postpone the closing.
        if (changed && !in)
            startLoginTimer();
    }

    void destroyObject()
    {
        try {
            m_object.reset();
        } catch (...) {
        }
    }

    // A plain connection is read and written through its descriptor; TLS
    // goes through QSslSocket.
    bool openPlain()
    {
        m_plain = std::make_unique<socketio::PlainSocket>(int(m_descriptor));
        m_plain->onReadable([this] { onReadyRead(); });
        m_plain->onClosed([this] { finish(); });
        m_peer.address = m_plain->peerAddress();
        m_peer.port = m_plain->peerPort();
        return true;
    }

    bool openTls(const QSslConfiguration& config)
    {
        auto* ssl = new QSslSocket(this);
        m_socket = ssl;
        // On failure the caller runs finish, which deletes the socket already stored in m_socket.
        if (!ssl->setSocketDescriptor(m_descriptor))
            return false;
        ssl->setSslConfiguration(config);
        QObject::connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) { finish(); });
        ssl->startServerEncryption();
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_peer.address = m_socket->peerAddress();
        m_peer.port = m_socket->peerPort();
        QObject::connect(m_socket, &QIODevice::readyRead, this, [this] { onReadyRead(); });
        QObject::connect(m_socket, &QAbstractSocket::disconnected, this, [this] { finish(); });
        // An error that leaves the socket connected does not end the connection here; a loss of
        // the connection also arrives through disconnected, and finish tolerates both.
        QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                finish();
        });
        return true;
    }

    bool hasSocket() const { return m_socket || m_plain; }

    void onReadyRead()
    {
        // May be called by a signal, by a retry or directly from start, so the state is checked
        // here and not by the callers.
        if (m_waiting || m_closing || m_finishing || !hasSocket())
            return;
        // Whatever a peer sends ahead of a frame's end waits in the kernel, not here.
        if (m_plain && !m_plain->read(m_reader, kReadChunk))
            return;
        if (m_socket)
            m_reader.append(m_socket->readAll());
        int handled = 0;
        // The flags are tested for each frame because handling one can close the connection;
        // requests behind it are then not run.
        while (!m_closing && !m_finishing) {
            QByteArray payload;
            switch (m_reader.next(payload)) {
            case FrameReader::Status::NeedMore:
                // When no request follows at once, control returns to the event loop and the next
                // readable signal resumes with what the reader has kept.
                if (!awaitNextRequest(handled))
                    return;
                break;
            case FrameReader::Status::Oversized:
                closeWithError(
                    QStringLiteral("Размер сообщения превышает допустимый (%1 байт)").arg(m_reader.maxFrameSize()));
                return;
            case FrameReader::Status::Empty:
                closeWithError(QStringLiteral("Получено пустое сообщение"));
                return;
            case FrameReader::Status::Frame:
                handle(payload);
                ++handled;
                break;
            }
        }
    }

    // After an answer, a client's next request is caught awake for a short
    // while (a plain connection); a few in a row at most, then the event
    // loop has its turn. True when bytes came.
    bool awaitNextRequest(int handled)
    {
        constexpr int kAwakeInARow = 32;
        // Waits only between whole requests. With nothing handled yet, or part of a frame already
        // buffered, the rest may take long and is left to the event loop.
        if (!m_plain || handled == 0 || handled >= kAwakeInARow || m_reader.buffered() > 0)
            return false;
        // A read that returns false also ends the wait with true, so the caller's loop tests the
        // closing flags again.
        return m_requestSpin.wait([this] { return !m_plain->read(m_reader, kReadChunk) || m_reader.buffered() > 0; });
    }

    // One message; a large packet after its head is not copied into a
    // frame of its own.
    void send(const QByteArray& head, const QByteArray& body = {})
    {
        // The header carries the length of head and body together, so the peer sees one frame
        // although two writes may be made.
        const QByteArray first = frameHeader(head.size() + body.size()) + head;
        if (m_plain) {
            m_plain->write(first, body);
        } else if (m_socket) {
            m_socket->write(first);
            if (!body.isEmpty())
                m_socket->write(body);
            // Out now, not on the event loop's next turn.
            m_socket->flush();
        }
    }

    void closeWithError(const QString& message)
    {
        // Set before sending, so nothing more is read or handled. Buffered requests are dropped,
        // and the error goes out under sequence number 0 because it answers no particular request.
        m_closing = true;
        m_reader.clear();
        send(rpc::encodeError(0, RpcError::Kind::Connection, message));
        if (m_plain)
            m_plain->closeWhenSent();
        else if (m_socket)
            m_socket->disconnectFromHost();
    }

    // Until there is an object, a message is taken as the hello; afterwards a hello is refused. A
    // message that cannot be decoded closes the connection, whereas an error while running or
    // encoding a call is only answered and the connection goes on.
    void handle(const QByteArray& payload)
    {
        rpc::Request request;
        try {
            request = rpc::decodeRequest(payload);
        } catch (const CodecError& e) {
            closeWithError(QStringLiteral("Неверное сообщение: %1").arg(e.message()));
            return;
        }
        if (!m_object) {
            hello(request);
            return;
        }
        if (request.type == rpc::Request::Type::Hello) {
            closeWithError(QStringLiteral("Повторное приветствие в открытом соединении"));
            return;
        }
        QByteArray answer;
        QByteArray packet; // an encoded packet sent after the answer's head
        const bool loginCall = request.type == rpc::Request::Type::Call && m_object->logsIn(request.member);
        // Set before the call, so that a slow login cannot be closed for room while it runs;
        // noteLogin clears it after the answer.
        if (loginCall)
            updateEntry([](Shared::Entry& e) { e.loggingIn = true; });
        try {
            if (request.type == rpc::Request::Type::Call) {
                // The object writes out and in-out values into this list, so the list has to
                // outlive the call and be encoded after it, by the indexes in byRef.
                QVariantList args = std::move(request.args);
                const CallOutcome outcome = m_object->call(request.member, args);
                answer = rpc::encodeCallResult(request.seq, outcome.result, args, outcome.byRef);
            } else {
                ProviderOutcome outcome = m_object->provider(request.provider);
                // An already encoded packet gets only a head in front and is not encoded again. An
                // empty packetBytes means the records are in the outcome's packet instead.
                if (request.provider.op == ProviderOp::GetRecords && !outcome.packetBytes.isEmpty()) {
                    packet = std::move(outcome.packetBytes);
                    answer = rpc::encodeRecordsAnswerHead(request.seq, packet.size());
                } else {
                    answer = rpc::encodeProviderResult(request.seq, request.provider.op, outcome);
                }
            }
        } catch (const RpcError& e) {
            answer = rpc::encodeError(request.seq, e.kind(), e.message());
        } catch (const CodecError& e) {
            answer = rpc::encodeError(request.seq, RpcError::Kind::Server, e.message());
        } catch (const std::exception& e) {
            answer = rpc::encodeError(request.seq, RpcError::Kind::Server, QString::fromUtf8(e.what()));
        } catch (...) {
            answer = rpc::encodeError(request.seq, RpcError::Kind::Server, QStringLiteral("Внутренняя ошибка сервера"));
        }
        const qint64 size = answer.size() + packet.size();
        // Answers obey the same limit as requests. With a limit of 1000, a head of 20 and a packet
        // of 990 make 1010, so the packet is dropped and a short error takes its place under the
        // same sequence number.
        if (size > m_reader.maxFrameSize()) {
            packet.clear();
            answer = rpc::encodeError(request.seq, RpcError::Kind::Server,
                QStringLiteral("Ответ сервера слишком велик (%1 байт, допустимо %2)")
                    .arg(size)
                    .arg(m_reader.maxFrameSize()));
        }
        send(answer, packet);
        noteLogin(loginCall);
    }

    void hello(const rpc::Request& request)
    {
        if (request.type != rpc::Request::Type::Hello) {
            closeWithError(QStringLiteral("Соединение не назвало класс объекта"));
            return;
        }
        if (request.version != rpc::ProtocolVersion) {
            closeWithError(QStringLiteral("Неподдерживаемая версия протокола: %1").arg(request.version));
            return;
        }
        Factory factory;
        {
            QMutexLocker lock(&m_shared->mutex);
            // The factory is copied under the lock and run without it, so creating a slow object
            // does not hold up other connections. The name is lowered just as registerClass lowers
            // it.
            factory = m_shared->classes.value(request.className.toLower());
        }
        if (!factory) {
            closeWithError(QStringLiteral("Класс не зарегистрирован: %1").arg(request.className.left(256)));
            return;
        }
        // Filled in before the factory runs, because the factory receives the peer. The object is
        // created on this thread, where its calls and destruction also take place.
        m_peer.className = request.className;
        try {
            m_object = factory(m_peer);
        } catch (const RpcError& e) {
            closeWithError(e.message());
            return;
        } catch (const std::exception& e) {
            closeWithError(QString::fromUtf8(e.what()));
            return;
        } catch (...) {
            closeWithError(QStringLiteral("Не удалось создать объект класса %1").arg(request.className));
            return;
        }
        if (!m_object) {
            closeWithError(QStringLiteral("Не удалось создать объект класса %1").arg(request.className));
            return;
        }
        // The welcome goes out before noteLogin, so the login time-out starts only once the object
        // exists and the client has been answered.
        send(rpc::encodeWelcome());
        noteLogin();
    }

    void startLoginTimer()
    {
        int ms = 0;
        {
            QMutexLocker lock(&m_shared->mutex);
            ms = m_shared->loginTimeoutMs;
        }
        // Raised even when no time-out is set, so older timers no longer match. A client that logs
        // in and out again gets a full new period: the timer of round 1 fires, finds round 2 and
        // does nothing.
        const quint64 round = ++m_loginRound;
        if (ms <= 0)
            return;
        QTimer::singleShot(ms, this, [this, ms, round] {
            if (round == m_loginRound && m_object && !m_closing && !m_finishing && hasSocket()
                && !m_object->authenticated())
                closeWithError(
                    QStringLiteral("Соединение закрыто: вход в систему не выполнен за %1 с").arg(qMax(1, ms / 1000)));
        });
    }

    // Shared ownership keeps the mutex and the entries alive for as long as a worker can still
    // reach them.
    std::shared_ptr<Shared> m_shared;
    quint64 m_id;
    qintptr m_descriptor;
    QTcpSocket* m_socket = nullptr; // TLS
    std::unique_ptr<socketio::PlainSocket> m_plain;
    socketio::ShortSpin m_requestSpin{kRequestSpinMicroseconds};
    FrameReader m_reader;
    RpcPeer m_peer;
    std::unique_ptr<RpcObject> m_object;
    // Tells the first noteLogin from later ones, since m_loggedIn starts as false and could not
    // show that nothing was recorded yet.
    bool m_loginNoted = false;
    bool m_loggedIn = false;
    quint64 m_loginRound = 0; // only the latest login timer closes
    bool m_closing = false;
    bool m_finishing = false;
    bool m_waiting = false; // for room, before anything is read
    QTimer* m_roomTimer = nullptr;
};

RpcServer::RpcServer(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_listener(new Listener(this))
{
    // Lets a burst of clients queue in the system while connections are being started; the system
    // may apply a lower cap.
    m_listener->setListenBacklogSize(1024);
}

RpcServer::~RpcServer()
{
    // Connection threads are joined here, while the server's members still exist.
    close();
}

void RpcServer::registerClass(const QString& name, Factory factory)
{
    QMutexLocker lock(&m_shared->mutex);
    // Registering a name again, in whatever letter case, replaces the earlier factory. Objects
    // already created keep running; the next hello gets the new one.
    m_shared->classes.insert(name.toLower(), std::move(factory));
}

void RpcServer::setMaxFrameSize(qint64 size)
{
    QMutexLocker lock(&m_shared->mutex);
    // Values are brought into 64 to 4294967295, the largest unsigned 32-bit number, so a size of
    // 10 becomes 64.
    m_shared->maxFrameSize = qBound<qint64>(64, size, 0xffffffffLL);
}

void RpcServer::setHelloTimeout(int ms)
{
    QMutexLocker lock(&m_shared->mutex);
    // At least 1 ms, so unlike the login time-out this one cannot be switched off with 0.
    m_shared->helloTimeoutMs = qMax(1, ms);
}

void RpcServer::setLoginTimeout(int ms)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->loginTimeoutMs = qMax(0, ms);
}

void RpcServer::setLoginGrace(int ms)
{
    QMutexLocker lock(&m_shared->mutex);
    // With 0 a connection may be closed for room as soon as it is admitted, unless it has logged
    // in or is doing so.
    m_shared->loginGraceMs = qMax(0, ms);
}

void RpcServer::setMaxConnections(int count)
{
    QMutexLocker lock(&m_shared->mutex);
    // Negative values become 0, no limit. A lower limit closes nobody by itself; it is applied
    // when a connection next asks for admission.
    m_shared->maxConnections = qMax(0, count);
}

void RpcServer::setMaxWithoutLogin(int total, int perAddress)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->maxWithoutLogin = qMax(0, total);
    m_shared->maxWithoutLoginPerAddress = qMax(0, perAddress);
}

void RpcServer::setLimits(const ConnectionLimits& limits)
{
    // The limit arrives in seconds and is kept in milliseconds, 30 becoming 30000. Each setter
    // locks on its own, so a connection admitted in between may see some of the new values and
    // some of the old.
    setLoginTimeout(limits.loginTimeoutSec * 1000);
    setMaxConnections(limits.maxConnections);
    setMaxWithoutLogin(limits.maxWithoutLogin, limits.maxWithoutLoginPerAddress);
}

qint64 RpcServer::maxFrameSize() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->maxFrameSize;
}

void RpcServer::setTls(const QSslCertificate& certificate, const QSslKey& key, const QList<QSslCertificate>& chain)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    if (!chain.isEmpty())
        config.setLocalCertificateChain(QList<QSslCertificate>{certificate} + chain);
    // Clients are not asked for a certificate; who they are is left to the login.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    QMutexLocker lock(&m_shared->mutex);
    m_shared->tls = true;
    m_shared->tlsConfig = config;
}

// Reads and checks both files before calling setTls, so a failure leaves the current settings as
// they were. The error text is written only on failure and may be null.
bool RpcServer::setTlsFiles(const QString& certificatePath, const QString& keyPath, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QSslSocket::supportsSsl())
        return fail(QStringLiteral("TLS недоступен: нет библиотеки OpenSSL"));
    QFile certFile(certificatePath);
    if (!certFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось открыть файл сертификата %1").arg(certificatePath));
    const QList<QSslCertificate> certs = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    if (certs.isEmpty() || certs.first().isNull())
        return fail(QStringLiteral("Файл %1 не содержит сертификата").arg(certificatePath));
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Не удалось открыть файл ключа %1").arg(keyPath));
    const QByteArray keyData = keyFile.readAll();
    // The PEM text does not tell QSslKey its algorithm, so RSA is tried first and then elliptic
    // curve; a key of another kind ends in the error below.
    QSslKey key(keyData, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        return fail(QStringLiteral("Файл %1 не содержит закрытого ключа").arg(keyPath));
    // The first certificate in the file is taken as the server's own and the rest as its chain, so
    // their order in the file matters.
    setTls(certs.first(), key, certs.mid(1));
    return true;
}

bool RpcServer::tlsEnabled() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->tls;
}

bool RpcServer::listen(const QHostAddress& address, quint16 port)
{
    // Port 0 lets the system choose one, which serverPort then reports.
    return m_listener->listen(address, port);
}
bool RpcServer::isListening() const
{
    return m_listener->isListening();
}
quint16 RpcServer::serverPort() const
{
    return m_listener->serverPort();
}
QHostAddress RpcServer::serverAddress() const
{
    return m_listener->serverAddress();
}
QString RpcServer::errorString() const
{
    return m_listener->errorString();
}

int RpcServer::connectionCount() const
{
    QMutexLocker lock(&m_shared->mutex);
    int n = 0;
    for (const auto& [id, e] : m_shared->connections)
        n += e.done ? 0 : 1;
    return n;
}

void RpcServer::startConnection(qintptr descriptor)
{
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("rpc-connection"));
    quint64 id = 0;
    Worker* worker = nullptr;
    {
        // The entry is complete before the thread starts, so the worker finds it when it asks for
        // admission.
        QMutexLocker lock(&m_shared->mutex);
        id = m_shared->nextId++;
        worker = new Worker(m_shared, id, descriptor);
        Shared::Entry& entry = m_shared->connections[id];
        entry.thread = thread;
        entry.worker = worker;
    }
    worker->moveToThread(thread);
    // With worker as the context the call runs on the new thread, so the move has to come before
    // start. The finished signal has the server as its context and is therefore delivered on the
    // server's thread.
    QObject::connect(thread, &QThread::started, worker, [worker] { worker->start(); });
    QObject::connect(thread, &QThread::finished, this, [this, id] { connectionFinished(id); });
    thread->start();
}

void RpcServer::connectionFinished(quint64 id)
{
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&m_shared->mutex);
        auto it = m_shared->connections.find(id);
        // stopConnections has already taken this entry and deletes the thread itself.
        if (it == m_shared->connections.end())
            return;
        thread = it->second.thread;
        m_shared->connections.erase(it);
    }
    // The finished signal comes slightly before the thread has really ended, and deleting a
    // running QThread aborts the program. The wait is done without the lock so that other
    // connections are not held up.
    thread->wait();
    delete thread;
}

void RpcServer::stopConnections()
{
    std::map<quint64, Shared::Entry> entries;
    {
        QMutexLocker lock(&m_shared->mutex);
        for (auto& [id, e] : m_shared->connections)
            if (!e.done)
                QMetaObject::invokeMethod(
                    e.worker, [w = e.worker] { w->finish(); }, Qt::QueuedConnection);
        // Taking the entries out makes a later connectionFinished find nothing, so no thread is
        // deleted twice.
        entries.swap(m_shared->connections);
    }
    for (auto& [id, e] : entries) {
        // Must run without the lock, because finish takes it in updateEntry and would otherwise
        // never end. A call in progress is not interrupted, so this blocks until it returns.
        e.thread->wait();
        delete e.thread;
    }
}

void usePlainThreadEventLoops()
{
    // Makes Qt use its own event dispatcher instead of GLib's in threads other than the main one.
    // Qt reads the variable when a thread's dispatcher is created, so this belongs before the
    // first connection.
    qputenv("QT_NO_THREADED_GLIB", "1");
}

void RpcServer::close()
{
    // Listening stops first, so no connection can be added after stopConnections has taken the
    // map.
    m_listener->close();
    stopConnections();
}

} // namespace qrt
