#pragma once

// What a served object offers the transport: member calls by name with
// variant arguments, and the seven provider calls.

#include "DataPacket.h"
#include "QrtValue.h"
#include "RpcError.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qrt {

// One entry of a provider's parameter list.
enum class ParamDirection { Input = 1, Output = 2, InputOutput = 3, ReturnValue = 4 };

struct ProviderParam {
    QString name; // as the client names it, usually with "@"
    QVariant value;
    QString type; // catalogue notation ("I", "S255", "BCD19.4"); empty when unknown
    ParamDirection direction = ParamDirection::Input;
};
using ParamList = QList<ProviderParam>;

enum class ProviderOp { GetProviderNames, GetParams, GetRecords, ApplyUpdates, RowRequest, Execute, DataRequest };

struct ProviderRequest {
    ProviderOp op = ProviderOp::GetRecords;
    QString provider;
    std::optional<ParamList> params; // nullopt: the request carries no list
    int count = -1; // GetRecords: -1 all rows
    int options = 0; // GetRecords
    int maxErrors = -1; // ApplyUpdates: -1 no limit
    int requestType = 0; // RowRequest
    ChangePacket changes; // ApplyUpdates
    DataPacket row; // RowRequest
    QVariant value; // DataRequest
};

struct ProviderOutcome {
    QStringList names; // GetProviderNames
    ParamList params; // GetParams, Execute
    DataPacket packet; // GetRecords, RowRequest
    QByteArray packetBytes; // GetRecords on the server: the packet already encoded
    ApplyResult applied; // ApplyUpdates
    QVariant value; // Execute (the return value), DataRequest
};

// The result of a member call; the indexes name the arguments passed by
// reference (out or in-out), whose final values travel back.
struct CallOutcome {
    QVariant result;
    QList<int> byRef;
};

// Who is on the other end of a connection.
struct RpcPeer {
    QHostAddress address;
    quint16 port = 0;
    QString className;
    bool encrypted = false;
};

// The object served for one connection. It is created on the connection's
// own thread, every call of the connection runs there one after another,
// and it is destroyed there when the connection closes. A failure is
// reported by throwing RpcError; its message reaches the client unchanged.
class RpcObject {
public:
    virtual ~RpcObject();

    // args are in declaration order; the object writes the final values of
    // out and in-out arguments back into args and lists their indexes.
    virtual CallOutcome call(const QString& member, QVariantList& args) = 0;

    // The seven provider calls. The default refuses them.
    virtual ProviderOutcome provider(const ProviderRequest& request);

    // Whether the client has logged in; a server with a login time-out
    // closes a connection whose object is not by then. The default: yes.
    virtual bool authenticated() const;
    // Whether a call of this member logs the client in: while it is answered
    // the connection does not count as one without a login. The default:
    // "DoLogin".
    virtual bool logsIn(const QString& member) const;
};

// Helpers for objects that dispatch by member name.
namespace rpc {

// Member names match without letter case.
inline bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
// The key members are looked up by (lower case).
inline QString nameKey(QStringView name)
{
    return name.toString().toLower();
}

[[noreturn]] void unknownMember(const QString& member);
[[noreturn]] void unknownProvider(const QString& provider);
// Refuses a call whose argument count is outside [min, max].
void requireArgs(const QString& member, const QVariantList& args, int min, int max);
// Argument conversions with a clear error on a wrong kind; Missing gives
// the fallback where one is given.
qint32 argInt(const QString& member, const QVariantList& args, int index, std::optional<qint32> missing = {});
bool argBool(const QString& member, const QVariantList& args, int index);
double argDouble(const QString& member, const QVariantList& args, int index);
QString argText(const QString& member, const QVariantList& args, int index);

} // namespace rpc

// The server's side of providers: run provider X with these positional
// parameters. ProviderSession does the bookkeeping around it.
class ProviderBackend {
public:
    virtual ~ProviderBackend();

    virtual QStringList providerNames() = 0;
    // The list a provider declares (return value first, if any); nullopt
    // when there is no such provider.
    virtual std::optional<ParamList> declaredParams(const QString& provider) = 0;
    virtual DataPacket readProvider(const QString& provider, const QVariantList& args, int count, int options) = 0;
    // The same packet encoded (PacketCodec); the default encodes readProvider's.
    virtual QByteArray readProviderEncoded(const QString& provider, const QVariantList& args, int count, int options);
    virtual ApplyResult applyProvider(
        const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList& args)
        = 0;
    // The defaults refuse.
    virtual QVariant executeProvider(const QString& provider, const QVariantList& args);
    virtual DataPacket rowRequest(const QString& provider, const DataPacket& row, int requestType);
    virtual QVariant dataRequest(const QString& provider, const QVariant& value);
};

// The parameter lists of one connection's providers. A request's list
// replaces the provider's list; a request without a list runs with the
// previous one (or the declared one before the first). The list binds by
// position: return-value entries are skipped, and trailing parameters left
// out (or Missing) are not passed, so the procedure's defaults apply.
class ProviderSession {
public:
    ProviderOutcome handle(const ProviderRequest& request, ProviderBackend& backend);

    // The current list of a provider (declared when no request set one).
    ParamList currentParams(const QString& provider, ProviderBackend& backend);
    // The values passed for a list, in order.
    static QVariantList positional(const QString& provider, const ParamList& list);
    void clear() { m_lists.clear(); }

    // Refuses a value longer than its declared parameter's size ("S n"),
    // matched by position as the list binds.
    static void requireDeclaredSizes(const QString& provider, const QVariantList& values, const ParamList& declared);

private:
    ParamList useParams(const ProviderRequest& request, ProviderBackend& backend);

    QHash<QString, ParamList> m_lists;
};

} // namespace qrt
