/*
 * Runs a blocking request and answer exchange over one TCP or TLS socket. The public calls fill in
 * a request, take the next sequence number and go through roundTrip(), which sends one frame,
 * waits for one frame and checks that the answer belongs to the request. connect() must succeed
 * first, since it also performs the greeting. Once the stream can no longer be relied on, lost()
 * closes it and throws, and further calls fail until connect() is called again; an error that the
 * server reports for a single request leaves the connection open.
 */
#include "RpcConnection.h"

#include "PacketCodec.h"
#include "RpcMessage.h"
#include "SocketIo.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

namespace qrt {

namespace {

RpcError connectionError(const QString& message)
{
    return RpcError(RpcError::Kind::Connection, message);
}

} // namespace

RpcConnection::RpcConnection() = default;

RpcConnection::~RpcConnection()
{
    close();
}

bool RpcConnection::isConnected() const
{
    // m_socket is null before the first successful connect() and after close(), so it is tested
    // before its state.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RpcConnection::close()
{
    if (m_socket) {
        // abort() drops unsent data and does not wait, so closing cannot block, even in the
        // destructor.
        m_socket->abort();
        m_socket.reset();
    }
    // Bytes of a half-received frame would otherwise be taken for the start of the first answer on
    // the next connection.
    m_reader.clear();
}

// Does not return: callers rely on the exception to leave switch cases and loops. The socket is
// closed first because a late or partial answer left in the stream would be read as the answer to
// the next request.
void RpcConnection::lost(const QString& message)
{
    close();
    throw connectionError(message);
}

void RpcConnection::connect(const RpcConnectOptions& options)
{
    // An existing connection is dropped even if the new attempt then fails.
    close();
    // Kept because the later exchanges read their call timeout, frame limit and TLS switch from
    // here.
    m_options = options;
    m_reader.setMaxFrameSize(options.maxFrameSize);
    const QString where = QStringLiteral("%1:%2").arg(options.host).arg(options.port);
    if (options.tls.enabled) {
        if (!QSslSocket::supportsSsl())
            throw connectionError(QStringLiteral("TLS недоступен: нет библиотеки OpenSSL"));
        // The socket stays local until the handshake is done, so after a failure m_socket remains
        // null and isConnected() is false.
        auto ssl = std::make_unique<QSslSocket>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // The given certificates are added to the default ones and do not replace them.
        if (!options.tls.caCertificates.isEmpty())
            config.setCaCertificates(config.caCertificates() + options.tls.caCertificates);
        config.setPeerVerifyMode(options.tls.verifyPeer ? QSslSocket::VerifyPeer : QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        // The peer name is what the certificate is checked against. It can differ from the host,
        // for instance when connecting by IP address.
        ssl->connectToHostEncrypted(
            options.host, options.port, options.tls.peerName.isEmpty() ? options.host : options.tls.peerName);
        // One timeout covers both the TCP connection and the handshake.
        const bool ok = ssl->waitForEncrypted(options.connectTimeoutMs);
        if (!ok) {
            QStringList errors;
            for (const QSslError& e : ssl->sslHandshakeErrors())
                errors << e.errorString();
            // Handshake errors name the certificate problem and are preferred; without them the
            // cause is a socket error such as a refused connection.
            const QString detail = errors.isEmpty() ? ssl->errorString() : errors.join(QStringLiteral("; "));
            throw connectionError(
                QStringLiteral("Не удалось установить защищённое соединение с сервером %1: %2").arg(where, detail));
        }
        m_socket = std::move(ssl);
    } else {
        auto tcp = std::make_unique<QTcpSocket>();
        tcp->connectToHost(options.host, options.port);
        if (!tcp->waitForConnected(options.connectTimeoutMs))
            throw connectionError(
                QStringLiteral("Не удалось соединиться с сервером %1: %2").arg(where, tcp->errorString()));
        m_socket = std::move(tcp);
    }
    // Turns off Nagle's algorithm, which could hold back the small frames of a request and answer
    // exchange.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The greeting uses sequence number 0, the only one for which roundTrip() accepts a Welcome.
    // It waits under the call timeout, not the connect timeout.
    const rpc::Answer answer = roundTrip(rpc::encodeHello(options.className), 0, std::nullopt);
    if (answer.type != rpc::Answer::Type::Welcome)
        lost(QStringLiteral("Неверный ответ сервера на приветствие"));
}

// A plain connection writes straight to its descriptor what the socket
// takes at once: QTcpSocket's own write turns its write notifier on and off
// around each write, and GLib's event loop of the GUI thread wakes itself
// with a system call each time. The bytes written; the rest goes the
// socket's way.
qint64 RpcConnection::sendDirect(const QByteArray& frame)
{
    // Under TLS, raw bytes on the descriptor would bypass the encryption. With data still queued
    // in the socket, a direct write would overtake it and break the frame order. Returning 0 sends
    // the whole frame through the socket.
    if (m_options.tls.enabled || m_socket->bytesToWrite() > 0)
        return 0;
    const qintptr fd = m_socket->socketDescriptor();
    if (fd < 0)
        return 0;
    qint64 sent = 0;
    if (socketio::sendSome(int(fd), frame.constData(), frame.size(), nullptr, 0, sent) == socketio::Io::Failed)
        lost(QStringLiteral("Соединение с сервером разорвано"));
    return sent;
}

QByteArray RpcConnection::readFrame(int timeoutMs)
{
    // One deadline spans all rounds of the loop, so an answer that trickles in does not restart
    // the wait.
    const QDeadlineTimer deadline(timeoutMs);
    bool arriving = false; // the last read brought bytes: more may be there already
    for (;;) {
        QByteArray payload;
        // The reader is asked before any waiting, since a complete frame may already be buffered
        // and no more bytes need follow it.
        switch (m_reader.next(payload)) {
        case FrameReader::Status::Frame:
            return payload;
        case FrameReader::Status::Oversized:
            // The cases without a break do not fall through, because lost() throws.
            lost(QStringLiteral("Ответ сервера превышает допустимый размер (%1 байт)").arg(m_reader.maxFrameSize()));
        case FrameReader::Status::Empty:
            lost(QStringLiteral("Получен пустой ответ сервера"));
        case FrameReader::Status::NeedMore:
            break;
        }
        // Bytes that Qt has already buffered, for example while waiting for a write, precede those
        // still in the descriptor and must reach the reader first. Testing this before the state
        // also lets an answer be read that arrived just before the server closed.
        if (m_socket->bytesAvailable() > 0) {
            m_reader.append(m_socket->readAll());
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            lost(QStringLiteral("Соединение с сервером разорвано"));
        if (!m_options.tls.enabled) {
            arriving = readDirect(deadline, arriving);
            continue;
        }
        if (deadline.hasExpired())
            lost(QStringLiteral("Превышено время ожидания ответа сервера"));
        // A deadline that never expires reports -1, which passes through qMin() and means an
        // unlimited wait for Qt as well.
        if (!m_socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))) {
            // The wait can fail although data has arrived, as when the peer sends and closes at
            // once. The next round takes that data before the state is judged.
            if (m_socket->bytesAvailable() > 0)
                continue;
            if (m_socket->error() == QAbstractSocket::SocketTimeoutError
                && m_socket->state() == QAbstractSocket::ConnectedState)
                lost(QStringLiteral("Превышено время ожидания ответа сервера"));
            lost(QStringLiteral("Соединение с сервером разорвано"));
        }
    }
}

// A plain connection waits for the answer and reads it through its
// descriptor: one poll and one receive where QTcpSocket also asks the size
// first. True when bytes came.
bool RpcConnection::readDirect(const QDeadlineTimer& deadline, bool arriving)
{
    const int fd = int(m_socket->socketDescriptor());
    // After a read that brought bytes the poll is skipped and the next receive tried at once. If
    // that finds nothing, WouldBlock returns false and the following round polls again, so the
    // loop does not spin.
    if (!arriving) {
        if (deadline.hasExpired() || !socketio::waitReadable(fd, int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
            lost(QStringLiteral("Превышено время ожидания ответа сервера"));
    }
    switch (socketio::receiveInto(fd, m_reader, m_options.maxFrameSize)) {
    case socketio::Io::Progress:
        return true;
    case socketio::Io::WouldBlock:
        return false;
    case socketio::Io::Closed:
    case socketio::Io::Failed:
        break;
    }
    // Reached for Closed and Failed alike: the frame is still incomplete here, so even an orderly
    // close loses the answer.
    lost(QStringLiteral("Соединение с сервером разорвано"));
}

// Sends one message and returns its checked answer. seq is 0 for the greeting alone; op and
// packetEncoded tell the decoder which layout to expect. Throws RpcError on every failure, and its
// kind separates connection trouble from an error reported by the server.
rpc::Answer RpcConnection::roundTrip(
    const QByteArray& message, quint64 seq, std::optional<ProviderOp> op, bool packetEncoded)
{
    if (!isConnected())
        lost(QStringLiteral("Нет соединения с сервером"));
    // Nothing has been sent yet, so this throws without closing and the connection stays usable.
    if (message.size() > m_options.maxFrameSize)
        throw connectionError(
            QStringLiteral("Запрос превышает допустимый размер (%1 байт)").arg(m_options.maxFrameSize));
    const QByteArray frame = encodeFrame(message);
    const qint64 sent = sendDirect(frame);
    // The socket gets only what the direct write left over. If 600 of 1000 bytes went out, it
    // queues the last 400, starting at offset 600.
    if (sent < frame.size()) {
        const qint64 rest = frame.size() - sent;
        if (m_socket->write(frame.constData() + sent, rest) != rest)
            lost(QStringLiteral("Соединение с сервером разорвано"));
        m_socket->flush();
    }
    // Starts after the first send and is shared by the remaining writing and the wait for the
    // answer, so the two together stay within one call timeout.
    const QDeadlineTimer deadline(m_options.callTimeoutMs);
    // The request must have left completely before the wait for the answer, because readDirect()
    // polls the descriptor and does not drive the socket's write queue.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
            lost(deadline.hasExpired() ? QStringLiteral("Превышено время ожидания ответа сервера")
                                       : QStringLiteral("Соединение с сервером разорвано"));
    }
    QByteArray payload = readFrame(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)));
    rpc::Answer answer;
    try {
        answer = rpc::decodeAnswer(payload, op, packetEncoded);
    } catch (const CodecError& e) {
        // An error answer has the same layout whatever the request was.
        try {
            answer = rpc::decodeAnswer(payload, std::nullopt);
        } catch (const CodecError&) {
            lost(QStringLiteral("Неверный ответ сервера: %1").arg(e.message()));
        }
        // The second decoding is meant for errors only. Anything else it manages to read did not
        // fit the request, so the first decoding error is reported.
        if (answer.type != rpc::Answer::Type::Error)
            lost(QStringLiteral("Неверный ответ сервера: %1").arg(e.message()));
    }
    if (answer.type == rpc::Answer::Type::Error) {
        // Errors of the connection itself carry seq 0; the server closes after them.
        if (answer.seq == 0) {
            close();
            throw RpcError(RpcError::Kind::Connection, answer.message);
        }
        // A different number means that requests and answers are out of step, and every later
        // answer would be matched to the wrong request.
        if (answer.seq != seq)
            lost(QStringLiteral("Неверный ответ сервера: номер ответа не совпадает с номером запроса"));
        // A matching error concerns this request alone, so the connection stays open for the next
        // one.
        throw RpcError(answer.errorKind, answer.message);
    }
    if (answer.seq != seq)
        lost(QStringLiteral("Неверный ответ сервера: номер ответа не совпадает с номером запроса"));
    // Ties the two together in both directions: a greeting must be answered by a Welcome, and a
    // numbered request must not be.
    if ((seq == 0) != (answer.type == rpc::Answer::Type::Welcome))
        lost(QStringLiteral("Неверный ответ сервера"));
    // Comes after all the checks and is the last use of payload, which is moved from here.
    rpc::takePacket(answer, std::move(payload));
    return answer;
}

RpcCallResult RpcConnection::call(const QString& member, const QVariantList& args)
{
    // The counter is not reset by connect(), and a number stays used up even if encoding then
    // fails.
    const quint64 seq = ++m_seq;
    QByteArray message;
    try {
        message = rpc::encodeCall(seq, member, args);
    } catch (const CodecError& e) {
        // An argument that cannot be encoded is reported as a Server error, not a Connection one:
        // nothing was sent and the connection is still good.
        throw RpcError(RpcError::Kind::Server, e.message());
    }
    const rpc::Answer answer = roundTrip(message, seq, std::nullopt);
    // Starts from the caller's arguments, and the answer overwrites just the positions it names.
    // With args {5, 7} and a by-reference entry (1, 9) the result is {5, 9}.
    RpcCallResult out{answer.result, args};
    for (const auto& [index, value] : answer.byRef) {
        // The index comes from the wire and must be checked before it addresses the list.
        if (index < 0 || index >= out.args.size())
            lost(QStringLiteral("Неверный ответ сервера: нет аргумента %1").arg(index));
        out.args[index] = value;
    }
    return out;
}

rpc::Answer RpcConnection::provider(const ProviderRequest& request, bool packetEncoded)
{
    const quint64 seq = ++m_seq;
    QByteArray message;
    try {
        message = rpc::encodeProviderCall(seq, request);
    } catch (const CodecError& e) {
        throw RpcError(RpcError::Kind::Server, e.message());
    }
    // The operation goes along because the answer is decoded according to it, which decides the
    // outcome fields the wrappers below read.
    return roundTrip(message, seq, request.op, packetEncoded);
}

QStringList RpcConnection::getProviderNames()
{
    ProviderRequest q;
    q.op = ProviderOp::GetProviderNames;
    return provider(q).outcome.names;
}

ParamList RpcConnection::getParams(const QString& name)
{
    ProviderRequest q;
    q.op = ProviderOp::GetParams;
    q.provider = name;
    return provider(q).outcome.params;
}

DataPacket RpcConnection::getRecords(
    const QString& name, const std::optional<ParamList>& params, int count, int options)
{
    ProviderRequest q;
    q.op = ProviderOp::GetRecords;
    q.provider = name;
    q.params = params;
    q.count = count;
    q.options = options;
    return provider(q).outcome.packet;
}

QByteArray RpcConnection::getRecordsEncoded(const QString& name, const std::optional<ParamList>& params)
{
    ProviderRequest q;
    q.op = ProviderOp::GetRecords;
    q.provider = name;
    q.params = params;
    // With packetEncoded set, the records are taken as bytes from packetBytes and not as a
    // DataPacket. Count and options keep the defaults of ProviderRequest.
    return provider(q, true).outcome.packetBytes;
}

ApplyResult RpcConnection::applyUpdates(
    const QString& name, const ChangePacket& changes, int maxErrors, const std::optional<ParamList>& params)
{
    ProviderRequest q;
    q.op = ProviderOp::ApplyUpdates;
    q.provider = name;
    q.changes = changes;
    q.maxErrors = maxErrors;
    q.params = params;
    return provider(q).outcome.applied;
}

DataPacket RpcConnection::rowRequest(const QString& name, const DataPacket& row, int requestType)
{
    ProviderRequest q;
    q.op = ProviderOp::RowRequest;
    q.provider = name;
    q.row = row;
    q.requestType = requestType;
    return provider(q).outcome.packet;
}

QVariant RpcConnection::execute(const QString& name, const std::optional<ParamList>& params, ParamList* paramsOut)
{
    ProviderRequest q;
    q.op = ProviderOp::Execute;
    q.provider = name;
    q.params = params;
    rpc::Answer a = provider(q);
    // The pointer may be null when the caller does not need the parameters. If the call throws,
    // the caller's list is left untouched.
    if (paramsOut)
        *paramsOut = a.outcome.params;
    return a.outcome.value;
}

QVariant RpcConnection::dataRequest(const QString& name, const QVariant& value)
{
    ProviderRequest q;
    q.op = ProviderOp::DataRequest;
    q.provider = name;
    q.value = value;
    return provider(q).outcome.value;
}

} // namespace qrt
