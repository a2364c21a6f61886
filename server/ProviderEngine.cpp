/*
 * Serves provider reads and updates over one database session, finding the declaration through a
 * case-folded index. A read checks and types the client's arguments, puts the logged-in user into
 * the user parameter, calls the declared procedure and encodes its rows, either as they arrive or
 * from the whole result. An update goes to an updater kept per provider. On both paths a database
 * error is logged where the client would miss detail, then leaves as an RPC error.
 */
#include "ProviderEngine.h"

#include "FrameCodec.h"
#include "MemberCall.h"
#include "MemberRegistry.h"
#include "PacketCodec.h"
#include "ProviderStream.h"
#include "uRDM.h"

namespace qrt::server {

namespace {

// Room in a frame for the answer around a packet.
constexpr qint64 kAnswerHeadRoom = 64;

// One leading @ is dropped, so @id_User, id_User and ID_USER match alike.
bool isUserParam(QStringView name)
{
    if (name.startsWith(u'@'))
        name = name.mid(1);
    return name.compare(QLatin1String("id_User"), Qt::CaseInsensitive) == 0;
}

// Providers whose user parameter is an author filter: left empty it does not
// filter, otherwise it is the logged-in user.
bool userFilterMayBeEmpty(const QString& provider)
{
    return provider.compare(QLatin1String("dsMSG"), Qt::CaseInsensitive) == 0;
}

} // namespace

ProviderEngine::ProviderEngine(PgSession& session, UserSource user, TEventLogger& logger)
    : m_session(session)
    , m_user(std::move(user))
    , m_logger(logger)
    , m_providers(&allProviders())
    , m_replyLimit(kDefaultMaxFrameSize - kAnswerHeadRoom)
{
    index();
}

ProviderEngine::ProviderEngine(PgSession& session, UserSource user, QList<ProviderDecl> providers, TEventLogger& logger)
    : m_session(session)
    , m_user(std::move(user))
    , m_logger(logger)
    , m_own(std::move(providers))
    , m_replyLimit(kDefaultMaxFrameSize - kAnswerHeadRoom)
{
    // m_own has to be filled first: m_providers and the pointers index() stores lead into this
    // list, so it must not be changed or replaced afterwards.
    m_providers = &*m_own;
    index();
}

ProviderEngine::~ProviderEngine() = default;

void ProviderEngine::index()
{
    // The hash holds pointers to the list's elements, not copies. Of two names differing just in
    // letter case the later one wins, since insert replaces.
    for (const ProviderDecl& p : *m_providers)
        m_byName.insert(p.name.toCaseFolded(), &p);
}

const ProviderDecl* ProviderEngine::find(const QString& provider) const
{
    return m_byName.value(provider.toCaseFolded(), nullptr);
}

const ProviderDecl& ProviderEngine::require(const QString& provider) const
{
    const ProviderDecl* p = find(provider);
    if (!p)
        rpc::unknownProvider(provider);
    return *p;
}

QStringList ProviderEngine::providerNames()
{
    QStringList names;
    names.reserve(m_providers->size());
    for (const ProviderDecl& p : *m_providers)
        names << p.name;
    return names;
}

std::optional<ParamList> ProviderEngine::declaredParams(const QString& provider)
{
    const ProviderDecl* p = find(provider);
    if (!p)
        return std::nullopt;
    ParamList list;
    list.append({QStringLiteral("@RETURN_VALUE"), missingValue(), QStringLiteral("I"), ParamDirection::ReturnValue});
    for (const ProviderParam& param : p->params) {
        const QString type = param.type.notation().mid(param.type.name.size() + 1);
        list.append({param.name, missingValue(), type, ParamDirection::Input});
    }
    return list;
}

QVariantList ProviderEngine::readArguments(const ProviderDecl& decl, const QVariantList& args) const
{
    if (args.size() > decl.params.size())
        throw RpcError(RpcError::Kind::Server,
            QStringLiteral("Провайдер %1 принимает параметров: %2, передано: %3")
                .arg(decl.name)
                .arg(decl.params.size())
                .arg(args.size()));
    // Gets one entry per argument sent, so trailing parameters the client left off stay absent
    // unless the user loop below fills them.
    QVariantList values;
    values.reserve(decl.params.size());
    for (qsizetype i = 0; i < args.size(); ++i) {
        const ProviderParam& p = decl.params[i];
        if (isMissing(args[i])) {
            values << nullValue();
            continue;
        }
        const auto typed = coerceToField(p.type, args[i]);
        if (!typed) {
            const QString text = QStringLiteral("Неверное значение параметра %1 провайдера %2: %3")
                                     .arg(p.name, decl.name, debugText(args[i]).left(100));
            m_logger.LogMessage(text, EventType::Error, 0, 0);
            throw RpcError(RpcError::Kind::Server, text);
        }
        values << *typed;
    }
    // The user filter is the logged-in user, whatever the client sent or left
    // out; only a negative sign passes.
    for (qsizetype i = 0; i < decl.params.size(); ++i) {
        if (!isUserParam(decl.params[i].name))
            continue;
        // A user parameter past the sent values needs its slot first: with one value sent and the
        // user at index 3, three Nulls bring the size to 4.
        while (values.size() <= i)
            values << nullValue();
        if (isNullish(values[i]) && userFilterMayBeEmpty(decl.name))
            continue;
        // Read before the slot is overwritten: for user 17 a sent -1 becomes -17, while 5 or Null
        // becomes 17. The sign counts just for Int32 values.
        const bool negated = valueKind(values[i]) == ValueKind::Int32 && values[i].toInt() < 0;
        const QVariant user = m_user ? m_user() : QVariant();
        if (isNullish(user))
            values[i] = nullValue();
        else
            values[i] = negated ? QVariant(-user.toInt()) : user;
    }
    return values;
}

QByteArray ProviderEngine::readProviderEncoded(const QString& provider, const QVariantList& args, int count, int)
{
    const ProviderDecl& decl = require(provider);
    const QVariantList values = readArguments(decl, args);
    // Argument errors are thrown before this block as RpcError. Inside it a DbError is caught and
    // translated, while an RpcError from the packet writer passes unchanged.
    try {
        if (decl.declaresFields)
            return streamPacket(decl, values, count);
        // Undeclared fields may take their size or scale from the values, so the rows must all be
        // there before the packet starts.
        const PgResult result = m_session.queryPositional(decl.procedure, values, decl.timeoutSeconds, true);
        return providerPacketBytes(decl, result.get(), count, m_replyLimit);
    } catch (const DbError& e) {
        logHidden(decl, e);
        throw MemberCall::toRpc(e);
    }
}

// Declared fields need no look at the rows before the packet starts: the
// rows are written as libpq reads them, none of the result kept, and the
// read stops as soon as the packet passes the reply limit.
QByteArray ProviderEngine::streamPacket(const ProviderDecl& decl, const QVariantList& values, int count)
{
    ProviderPacketStream packet(decl, count, m_replyLimit);
    m_session.streamPositional(
        decl.procedure, values, [&](const pg_result* res) { packet.take(res); }, decl.timeoutSeconds, true);
    return packet.finish();
}

DataPacket ProviderEngine::readProvider(const QString& provider, const QVariantList& args, int count, int options)
{
    return PacketCodec::decode(readProviderEncoded(provider, args, count, options));
}

ApplyResult ProviderEngine::applyProvider(
    const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList&)
{
    const ProviderDecl& decl = require(provider);
    // Keyed by the declaration's spelling, so requests differing in letter case share one updater;
    // the first creates it and later ones reuse it.
    auto& updater = m_updaters[decl.name];
    if (!updater)
        updater = std::make_shared<TSQLUpdateDSProvider>(decl, m_session, m_user, m_logger);
    try {
        return updater->ApplyUpdates(changes, maxErrors);
    } catch (const DbError& e) {
        logHidden(decl, e);
        throw MemberCall::toRpc(e);
    }
}

void ProviderEngine::logHidden(const ProviderDecl& decl, const DbError& e) const
{
    // A time-out is not logged, nor is another error whose log text equals its message; a refused
    // value is logged even when the two texts agree.
    if (e.kind() == DbError::Kind::Value || (e.kind() != DbError::Kind::Timeout && e.logText() != e.message()))
        m_logger.LogMessage(decl.name + u' ' + e.logText(), EventType::Error, 0, 0);
}

void registerProviderEngine()
{
    // The engine keeps a reference to the session and a callback into rdm, so both must outlive
    // it. readArguments asks for the user on each read, which lets a login after creation take
    // effect.
    setProviderBackendFactory([](TQort& rdm) -> std::unique_ptr<ProviderBackend> {
        return std::make_unique<ProviderEngine>(rdm.session(), [&rdm] { return rdm.id_User(); });
    });
}

} // namespace qrt::server
