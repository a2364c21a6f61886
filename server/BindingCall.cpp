/*
 * Turns a member's table binding and the client's arguments into a CallSpec that MemberCall::run
 * can execute; the building itself runs no procedure. The first argument is read as the record
 * key, and -1 there means a new record. That one test steers the procedure, the parameters sent
 * and the kind of result, so the three stay in step.
 */
#include "BindingCall.h"

#include "MemberValues.h"
#include "QrtValue.h"

namespace qrt::server {

namespace {

// Null is tested first and the conversion falls back to 0, so neither an absent nor an unreadable
// value passes for -1.
bool isMinusOne(const QVariant& v)
{
    return !isNullish(v) && toInt32(v, 0) == -1;
}

} // namespace

CallSpec buildCallSpec(const MemberDecl& decl, const MemberBinding& b, const QVariantList& args, const MemberCall& call)
{
    const QVariant key = args.value(0);
    const bool keyNew = isMinusOne(key);
    const bool pair = !b.changeProcedure.empty();

    CallSpec c;
    // In an add/change pair, key -1 takes the add procedure and key 17 the change one. A null key
    // is not -1, so it also goes to the change procedure.
    c.procedure = toQString(pair && !keyNew ? b.changeProcedure : b.procedure);
    c.open = b.call == Call::Open;
    c.byPosition = b.call == Call::ByPosition;
    c.prefix = toQString(b.prefix);
    c.field = toQString(b.field);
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

    // Key 0 counts as non-negative; a null key counts as negative, so it gets the KeyNegative
    // parameters.
    const bool keyNonNegative = !isNullish(key) && toInt32(key, -1) >= 0;
    for (const ResolvedParam& p : resolveParams(decl)) {
        // Without a change procedure there is no pair, and AddOnly and ChangeOnly parameters are
        // both left out.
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
            // With UnlessNull the client's value only decides between null and the session's user;
            // the id it sent is not passed on.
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
            // Continues the parameter loop, so nothing is appended and the function's own default
            // can apply.
            continue;
        }
        if (isMissing(v) && (p.flags & MissingToNull))
            v = nullValue();
        if (isMissing(v) && (p.flags & MissingToFalse))
            v = QVariant(false);
        if ((p.flags & MinusOneToNull) && isMinusOne(v))
            v = nullValue();
        // 0 and -5 become null while 3 stays. The fallback 1 leaves a value that does not convert
        // as it is.
        if ((p.flags & NonPositiveToNull) && !isNullish(v) && toInt32(v, 1) <= 0)
            v = nullValue();
        // The value survives only if the other listed arguments are null; one that is set is
        // enough to clear it. Names the member does not declare are ignored.
        if (p.flags & NullUnlessOthersNull) {
            for (const QString& other : toQString(p.others).split(u',', Qt::SkipEmptyParts)) {
                const int idx = decl.argIndex(other.trimmed().toStdString());
                if (idx >= 0 && !isNullish(args.value(idx))) {
                    v = nullValue();
                    break;
                }
            }
        }
        // Order matters for by-position calls: run binds by index in this list, so a skipped
        // parameter moves the later ones up.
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
        // The fallback -1 keeps a null Act from being taken for 0, the value that marks an add.
        const bool actNew = act >= 0 && toInt32(args.value(act), -1) == 0;
        c.result = actNew ? CallResult::OutParam : CallResult::Constant;
        // Replaces the field copied from the binding above, since run reads the out parameter's
        // name from here.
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
            c.outputs.append({idx, toQString(o.field)});
    }
    return c;
}

} // namespace qrt::server
