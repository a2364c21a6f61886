/*
 * Serves the member calls and provider requests of one connection on a single data module, m_rdm.
 * call hands the name and arguments to dispatch and turns what escapes into RpcError. dispatch
 * checks and completes the arguments in place, then takes one of three routes: a method of m_rdm,
 * a registered handler, or callBinding, which works from the member's table entry. Outputs come
 * back in the same argument list. Handlers are looked up at call time, but the provider backend is
 * fixed at construction, so its factory must be set before that.
 */
#include "svc_QortObject.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "MemberValues.h"
#include "QrtValue.h"

namespace qrt::server {

namespace {

// Refuses a member that is declared but has no binding or no handler; an undeclared name goes to
// rpc::unknownMember instead.
[[noreturn]] void notServed(const QString& member)
{
    throw RpcError(RpcError::Kind::Server, QStringLiteral("Метод %1 сервером не поддерживается").arg(member));
}

} // namespace

QortObject::QortObject(const ServerSettings& settings, RdmHost* host, TEventLogger& logger)
    : m_rdm(settings, host, logger)
{
    // Asked once: without a factory at this moment m_backend stays null, and provider falls back
    // to RpcObject for the life of the object.
    const ProviderBackendFactory factory = providerBackendFactory();
    if (factory)
        m_backend = factory(m_rdm);
}

QortObject::~QortObject() = default;

QVariant QortObject::callBinding(const MemberDecl& decl, const MemberBinding& b, QVariantList& args)
{
    // Resets go in before the spec is built, so buildCallSpec sees the reset values. Indexing by
    // declared position relies on dispatch having filled args to its full length.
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
    // Copied after the resets and before the run can change args; a difference afterwards marks an
    // output the call filled.
    const QVariantList sent = args;
    QVariant r = m_rdm.call().run(spec, args);
    if (b.result == Result::Field) {
        // For an integer field a null also counts as failure: with a failure value of -1 it
        // answers -1. For other types a null fails only if it equals the failure value.
        const bool failed = sameValue(r, spec.failureValue) || (b.fieldAs == As::Int && isNullish(r));
        // A double member answers its failure value as a double too.
        r = failed ? (b.fieldAs == As::Double ? readAs(spec.failureValue, As::Double) : spec.failureValue)
                   : readAs(r, b.fieldAs);
    }
    // Only outputs filled from a row take the output's type; the others stay as sent.
    for (const OutputRule& o : outputs) {
        const int idx = decl.argIndex(o.arg);
        if (idx >= 0 && o.as != As::Variant && !sameValue(args[idx], sent[idx]))
            args[idx] = readAs(args[idx], o.as);
    }
    return r;
}

CallOutcome QortObject::call(const QString& member, QVariantList& args)
{
    try {
        return dispatch(member, args);
    } catch (const RpcError&) {
        // Rethrown ahead of the broader handlers, so its kind and text stay as they are and
        // nothing is logged here.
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
    // With four arguments declared and two sent, positions 2 and 3 get their defaults, so handlers
    // and callBinding can index by declared position.
    for (qsizetype i = args.size(); i < qsizetype(decl->args.size()); ++i)
        args.append(decl->args[size_t(i)].defaultValue());

    CallOutcome out;
    for (size_t i = 0; i < decl->args.size(); ++i)
        if (decl->args[i].byReference())
            out.byRef << int(i);

    // Login, properties, settings and transactions.
    if (rpc::sameName(name, u"DoLogin"))
        out.result = m_rdm.DoLogin(args.value(0), args.value(1));
    else if (rpc::sameName(name, u"ConfirmPassword"))
        out.result = m_rdm.ConfirmPassword(args.value(0));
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
            const OwnMemberHandler h = ownMemberHandler(name);
            if (!h)
                notServed(name);
            // A member whose rule is to log and return does not raise for a missing login either:
            // it logs under its procedure name and answers its failure value. Other rules go on to
            // requireLogin.
            if (!m_rdm.loggedIn() && b->failure == Failure::LogReturn) {
                m_rdm.call().LogEvent(toQString(b->procedure) + QStringLiteral(" Вход в систему не выполнен"));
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
    // Comes before the backend test, so the RpcObject fallback needs a login too.
    m_rdm.requireLogin();
    if (!m_backend)
        return RpcObject::provider(request);
    return m_providers.handle(request, *m_backend);
}

} // namespace qrt::server
