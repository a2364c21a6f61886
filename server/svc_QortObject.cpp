#include "svc_QortObject.h"

#include "MaintenanceMembers.h"
#include "OperationMembers.h"
#include "PackedRecordMembers.h"
#include "ProviderEngine.h"
#include "RefDataMembers.h"

#include "QrtValue.h"
#include "RpcServer.h"

#include <QMutexLocker>

namespace qrt::server {

namespace {

QString qs(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

struct Registry {
    QMutex mutex;
    QHash<QString, OwnMemberHandler> own;
    ProviderBackendFactory providers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

OwnMemberHandler ownHandler(const QString& member)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.own.value(member.toLower());
}

[[noreturn]] void notServed(const QString& member)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Метод %1 сервером не поддерживается").arg(member));
}

QVariant failValue(FailValue f)
{
    switch (f) {
    case FailValue::MinusOne:
        return QVariant::fromValue(qint32(-1));
    case FailValue::Zero:
        return QVariant::fromValue(qint32(0));
    case FailValue::Null:
        return nullValue();
    case FailValue::EmptyText:
        return QVariant(QString());
    case FailValue::False:
        return QVariant(false);
    case FailValue::None:
    case FailValue::AsSet:
        break;
    }
    return QVariant();
}

QVariant convert(const QVariant& v, As as)
{
    switch (as) {
    case As::Variant:
        return v;
    case As::Text:
        return QVariant(isNullish(v) ? QString() : v.toString());
    case As::Int:
        return QVariant::fromValue(toInt32(v, 0));
    case As::Double:
        if (valueKind(v) == ValueKind::Decimal)
            return QVariant(v.value<Decimal>().toDouble());
        return QVariant(isNullish(v) ? 0.0 : v.toDouble());
    case As::Bool:
        return QVariant(!isNullish(v) && v.toBool());
    case As::Date:
        return v;
    }
    return v;
}

QVariant resetValue(Reset r, const QVariant& kept)
{
    switch (r) {
    case Reset::Keep:
        return kept;
    case Reset::Null:
        return nullValue();
    case Reset::Empty:
        return QVariant();
    case Reset::EmptyText:
        return QVariant(QString());
    case Reset::Zero:
        return QVariant::fromValue(qint32(0));
    case Reset::MinusOne:
        return QVariant::fromValue(qint32(-1));
    case Reset::False:
        return QVariant(false);
    }
    return kept;
}

bool isMinusOne(const QVariant& v)
{
    return !isNullish(v) && toInt32(v, 0) == -1;
}

} // namespace

void registerOwnMember(const QString& member, OwnMemberHandler handler)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.own.insert(member.toLower(), std::move(handler));
}

void setProviderBackendFactory(ProviderBackendFactory factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.providers = std::move(factory);
}

QVariant asResult(const MemberDecl& decl, const QVariant& v)
{
    switch (decl.result) {
    case ResultType::Integer:
        return QVariant::fromValue(toInt32(v, isNullish(v) ? 0 : -1));
    case ResultType::Boolean:
        return QVariant(valueKind(v) == ValueKind::Bool ? v.toBool() : toInt32(v, 0) != 0);
    case ResultType::Variant:
        return v;
    case ResultType::None:
        return QVariant();
    }
    return v;
}

CallSpec buildCallSpec(const MemberDecl& decl, const MemberBinding& b, const QVariantList& args, const MemberCall& call)
{
    const QVariant key = args.value(0);
    const bool keyNew = isMinusOne(key);
    const bool pair = !b.changeProcedure.empty();

    CallSpec c;
    c.procedure = qs(pair && !keyNew ? b.changeProcedure : b.procedure);
    c.open = b.call == Call::Open;
    c.byPosition = b.call == Call::ByPosition;
    c.prefix = qs(b.prefix);
    c.field = qs(b.field);
    c.timeoutSec = timeoutSeconds(b);
    c.failureValue = failValue(b.failValue);
    switch (b.failure) {
    case Failure::LogReturn:
        c.failure = FailureRule::LogReturn;
        break;
    case Failure::LogRaise:
        c.failure = FailureRule::LogRaise;
        break;
    case Failure::RaiseNoLog:
        c.failure = FailureRule::RaiseNoLog;
        break;
    case Failure::LogNothing:
        c.failure = FailureRule::LogNothing;
        break;
    }

    const bool keyNonNegative = !isNullish(key) && toInt32(key, -1) >= 0;
    for (const ResolvedParam& p : resolveParams(decl)) {
        if ((p.flags & AddOnly) && (!pair || !keyNew))
            continue;
        if ((p.flags & ChangeOnly) && (!pair || keyNew))
            continue;
        if ((p.flags & KeyNonNegative) && !keyNonNegative)
            continue;
        if ((p.flags & KeyNegative) && keyNonNegative)
            continue;
        const QVariant arg = p.argIndex >= 0 ? args.value(p.argIndex) : QVariant();
        QVariant v;
        switch (p.source) {
        case Source::Arg:
            v = arg;
            break;
        case Source::LoginUser:
            v = (p.flags & UnlessNull) ? call.actingUser(arg) : call.currentUser();
            break;
        case Source::Null:
            v = nullValue();
            break;
        case Source::True:
            v = QVariant(true);
            break;
        case Source::False:
            v = QVariant(false);
            break;
        case Source::Int:
            v = QVariant::fromValue(qint32(p.value));
            break;
        case Source::Skip:
            continue;
        }
        if (isMissing(v) && (p.flags & MissingToNull))
            v = nullValue();
        if (isMissing(v) && (p.flags & MissingToFalse))
            v = QVariant(false);
        if ((p.flags & MinusOneToNull) && isMinusOne(v))
            v = nullValue();
        if ((p.flags & NonPositiveToNull) && !isNullish(v) && toInt32(v, 1) <= 0)
            v = nullValue();
        if (p.flags & NullUnlessOthersNull) {
            for (const QString& other : qs(p.others).split(u',', Qt::SkipEmptyParts)) {
                const int idx = decl.argIndex(other.trimmed().toStdString());
                if (idx >= 0 && !isNullish(args.value(idx))) {
                    v = nullValue();
                    break;
                }
            }
        }
        c.params.append({p.param, v, bool(p.flags & IfExists)});
    }

    switch (b.result) {
    case Result::None:
        c.result = CallResult::Constant;
        c.resultValue = QVariant();
        break;
    case Result::ReturnValue:
        c.result = CallResult::ReturnValue;
        break;
    case Result::One:
        c.result = CallResult::One;
        break;
    case Result::NewIdOrOne:
        c.result = keyNew ? CallResult::ReturnValue : CallResult::One;
        break;
    case Result::NewIdOrConstant:
        c.result = keyNew ? CallResult::ReturnValue : CallResult::Constant;
        c.resultValue = QVariant::fromValue(qint32(b.resultValue));
        break;
    case Result::ActNewIdOrConstant: {
        const int act = decl.argIndex("Act");
        const bool actNew = act >= 0 && toInt32(args.value(act), -1) == 0;
        c.result = actNew ? CallResult::OutParam : CallResult::Constant;
        c.field = QStringLiteral("@New_Id");
        c.resultValue = QVariant::fromValue(qint32(b.resultValue));
        break;
    }
    case Result::OneIfRow:
        c.result = CallResult::OneIfRow;
        break;
    case Result::OneIfNoRow:
        c.result = CallResult::OneIfNoRow;
        break;
    case Result::OneOnceOpened:
        c.result = CallResult::OneOnceOpened;
        break;
    case Result::Field:
        c.result = CallResult::Field;
        break;
    case Result::True:
        c.result = CallResult::True;
        break;
    case Result::Own:
        break;
    default: // a fixed result
        c.result = CallResult::Constant;
        c.resultValue = QVariant::fromValue(qint32(b.resultValue));
        break;
    }

    for (const OutputRule& o : outputRules(decl.name)) {
        const int idx = decl.argIndex(o.arg);
        if (idx >= 0)
            c.outputs.append({idx, qs(o.field)});
    }
    return c;
}

QortObject::QortObject(const ServerSettings& settings, RdmHost* host, TEventLogger& logger)
    : m_rdm(settings, host, logger)
{
    ProviderBackendFactory factory;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        factory = r.providers;
    }
    if (factory)
        m_backend = factory(m_rdm);
}

QortObject::~QortObject() = default;

QVariant QortObject::callBinding(const MemberDecl& decl, const MemberBinding& b, QVariantList& args)
{
    const auto outputs = outputRules(decl.name);
    for (const OutputRule& o : outputs) {
        const int idx = decl.argIndex(o.arg);
        if (idx >= 0)
            args[idx] = resetValue(o.reset, args[idx]);
    }
    if (b.call == Call::None) {
        m_rdm.requireLogin();
        CallSpec c = buildCallSpec(decl, b, args, m_rdm.call());
        return c.result == CallResult::Constant ? c.resultValue : QVariant::fromValue(qint32(1));
    }
    const CallSpec spec = buildCallSpec(decl, b, args, m_rdm.call());
    const QVariantList sent = args;
    QVariant r = m_rdm.call().run(spec, args);
    if (b.result == Result::Field) {
        const bool failed = sameValue(r, spec.failureValue) || (b.fieldAs == As::Int && isNullish(r));
        // A double member answers its failure value as a double too.
        r = failed ? (b.fieldAs == As::Double ? convert(spec.failureValue, As::Double) : spec.failureValue)
                   : convert(r, b.fieldAs);
    }
    // Only outputs filled from a row take the output's type; the others stay as sent.
    for (const OutputRule& o : outputs) {
        const int idx = decl.argIndex(o.arg);
        if (idx >= 0 && o.as != As::Variant && !sameValue(args[idx], sent[idx]))
            args[idx] = convert(args[idx], o.as);
    }
    return r;
}

CallOutcome QortObject::call(const QString& member, QVariantList& args)
{
    try {
        return dispatch(member, args);
    } catch (const RpcError&) {
        throw;
    } catch (const DbError& e) {
        // A database error that escaped a member's own code keeps its class.
        throw MemberCall::toRpc(e);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        m_rdm.call().LogEvent(member + u' ' + text);
        throw RpcError(RpcError::Kind::Server, text);
    }
}

CallOutcome QortObject::dispatch(const QString& member, QVariantList& args)
{
    const MemberDecl* decl = findMember(QStringView(member));
    if (!decl)
        rpc::unknownMember(member);
    const QString name = decl->qName();
    rpc::requireArgs(name, args, decl->requiredArgCount(), int(decl->args.size()));
    for (qsizetype i = args.size(); i < qsizetype(decl->args.size()); ++i)
        args.append(decl->args[size_t(i)].defaultValue());

    CallOutcome out;
    for (size_t i = 0; i < decl->args.size(); ++i)
        if (decl->args[i].byReference())
            out.byRef << int(i);

    // Login, properties, settings and transactions.
    if (rpc::sameName(name, u"DoLogin"))
        out.result = m_rdm.DoLogin(args.value(0), args.value(1));
    else if (rpc::sameName(name, u"id_User"))
        out.result = m_rdm.id_User();
    else if (rpc::sameName(name, u"FIO"))
        out.result = m_rdm.FIO();
    else if (rpc::sameName(name, u"isPPP"))
        out.result = m_rdm.isPPP();
    else if (rpc::sameName(name, u"SetBaseName"))
        m_rdm.SetBaseName(args.value(0), args.value(1), args.value(2));
    else if (rpc::sameName(name, u"LC_SetBaseName"))
        m_rdm.LC_SetBaseName(args.value(0));
    else if (rpc::sameName(name, u"BeginTruns"))
        m_rdm.BeginTruns();
    else if (rpc::sameName(name, u"CommitTrans"))
        m_rdm.CommitTrans();
    else if (rpc::sameName(name, u"RollbackTrans"))
        m_rdm.RollbackTrans();
    else {
        const MemberBinding* b = findBinding(decl->name);
        if (!b)
            notServed(name);
        if (b->ownCode || b->result == Result::Own || b->kindSwitch != KindSwitch::None || b->call == Call::Query) {
            const OwnMemberHandler h = ownHandler(name);
            if (!h)
                notServed(name);
            if (!m_rdm.loggedIn() && b->failure == Failure::LogReturn) {
                m_rdm.call().LogEvent(qs(b->procedure) + QStringLiteral(" Вход в систему не выполнен"));
                out.result = asResult(*decl, failValue(b->failValue));
                return out;
            }
            m_rdm.requireLogin();
            out.result = asResult(*decl, h(m_rdm, *decl, args));
            return out;
        }
        out.result = asResult(*decl, callBinding(*decl, *b, args));
        return out;
    }
    out.result = asResult(*decl, out.result);
    return out;
}

ProviderOutcome QortObject::provider(const ProviderRequest& request)
{
    m_rdm.requireLogin();
    if (!m_backend)
        return RpcObject::provider(request);
    return m_providers.handle(request, *m_backend);
}

bool startQortServer(RpcServer& server, const ServerSettings& settings, QString* error)
{
    QHostAddress address;
    if (!address.setAddress(settings.listenHost)) {
        if (error)
            *error = QStringLiteral("Неверный адрес для приема соединений: %1").arg(settings.listenHost);
        return false;
    }
    if (!settings.tlsCertificate.isEmpty()) {
        if (!server.setTlsFiles(settings.tlsCertificate, settings.tlsKey, error))
            return false;
    } else if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("Без сертификата TLS сервер принимает соединения только на адресе "
                                    "127.0.0.1; укажите TlsCertificate и TlsKey в %1")
                         .arg(QString::fromLatin1(ServerSettings::kConfFile));
        return false;
    }
    registerMaintenanceMembers();
    registerOperationMembers();
    registerRefDataMembers();
    registerPackedRecordMembers();
    registerProviderEngine();
    const ServerSettings copy = settings;
    server.registerClass(
        QString::fromLatin1(TQort::kProgId), [copy](const RpcPeer&) { return std::make_unique<QortObject>(copy); });
    if (!server.listen(address, settings.listenPort)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть порт %1:%2: %3")
                         .arg(settings.listenHost)
                         .arg(settings.listenPort)
                         .arg(server.errorString());
        return false;
    }
    return true;
}

} // namespace qrt::server
