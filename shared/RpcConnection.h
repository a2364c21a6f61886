#pragma once

// The calling side of the transport: one blocking connection to a served
// object, for use from one thread (the client's GUI thread). Every failure
// raises RpcError: Connection for the socket and malformed answers (the
// connection is closed then), Server and DatabaseTimeout as the server
// reports them.

#include "DataPacket.h"
#include "FrameCodec.h"
#include "RpcError.h"
#include "RpcObject.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QDeadlineTimer;
class QTcpSocket;

namespace qrt {

namespace rpc {
struct Answer;
}

struct RpcTlsOptions {
    bool enabled = false;
    QList<QSslCertificate> caCertificates; // added to the system's
    bool verifyPeer = true;
    QString peerName; // the name the certificate must carry; the host when empty
};

struct RpcConnectOptions {
    QString host;
    quint16 port = 211;
    QString className;
    RpcTlsOptions tls;
    int connectTimeoutMs = 15000;
    int callTimeoutMs = 600000; // longer than the server's longest statement
    qint64 maxFrameSize = kDefaultMaxFrameSize;
};

struct RpcCallResult {
    QVariant result;
    QVariantList args; // the arguments with the final values of out and in-out ones
};

class RpcConnection {
public:
    RpcConnection();
    ~RpcConnection();
    RpcConnection(const RpcConnection&) = delete;
    RpcConnection& operator=(const RpcConnection&) = delete;

    void connect(const RpcConnectOptions& options);
    void close();
    bool isConnected() const;
    const RpcConnectOptions& options() const { return m_options; }
    void setCallTimeout(int ms) { m_options.callTimeoutMs = ms; }

    RpcCallResult call(const QString& member, const QVariantList& args = {});

    // The seven provider calls.
    QStringList getProviderNames();
    ParamList getParams(const QString& provider);
    DataPacket getRecords(const QString& provider, const std::optional<ParamList>& params = std::nullopt,
        int count = -1, int options = 0);
    // The same records as the encoded data packet (PacketCodec), for the
    // caller to decode where it keeps them.
    QByteArray getRecordsEncoded(const QString& provider, const std::optional<ParamList>& params = std::nullopt);
    ApplyResult applyUpdates(const QString& provider, const ChangePacket& changes, int maxErrors = -1,
        const std::optional<ParamList>& params = std::nullopt);
    DataPacket rowRequest(const QString& provider, const DataPacket& row, int requestType = 0);
    // The return value; paramsOut receives the list the server ran with.
    QVariant execute(
        const QString& provider, const std::optional<ParamList>& params = std::nullopt, ParamList* paramsOut = nullptr);
    QVariant dataRequest(const QString& provider, const QVariant& value);

private:
    rpc::Answer roundTrip(
        const QByteArray& message, quint64 seq, std::optional<ProviderOp> op, bool packetEncoded = false);
    rpc::Answer provider(const ProviderRequest& request, bool packetEncoded = false);
    qint64 sendDirect(const QByteArray& frame);
    QByteArray readFrame(int timeoutMs);
    bool readDirect(const QDeadlineTimer& deadline, bool arriving);
    [[noreturn]] void lost(const QString& message);

    RpcConnectOptions m_options;
    std::unique_ptr<QTcpSocket> m_socket;
    FrameReader m_reader;
    quint64 m_seq = 0;
};

} // namespace qrt
