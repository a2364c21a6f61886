/*
 * Runs the members whose answers the generic call rules cannot give alone, such as text joined
 * from several rows or a rate worked out from two columns. Most start from the CallSpec of the
 * member table and either adjust it for MemberCall::run or drive the shared StoredProc themselves
 * in the order prepare, set parameters, open, read, close. The registration at the end connects
 * them to the dispatcher.
 */
#include "MaintenanceMembers.h"

#include "BindingCall.h"
#include "MemberRegistry.h"
#include "MemberValues.h"
#include "QrtValue.h"
#include "uRDM.h"

#include <cmath>

namespace qrt::server {

namespace {

const QString kDensityFunc = QStringLiteral("qrt_table_density");
const QString kReindexFunc = QStringLiteral("qrt_table_reindex");
const QString kTableParam = QStringLiteral("@Table");

// The name must be one the member table declares, because the pointer found is dereferenced.
const MemberDecl& decl(const char* member)
{
    const MemberDecl* d = findMember(std::string_view(member));
    Q_ASSERT(d);
    return *d;
}

// The member's call as the member table describes it.
CallSpec tableSpec(TQort& rdm, const MemberDecl& d, const QVariantList& args)
{
    const MemberBinding* b = findBinding(d.name);
    Q_ASSERT(b);
    return buildCallSpec(d, *b, args, rdm.call());
}

// Fills arguments left out at the end with their declared defaults, so a direct call with a short
// list gives buildCallSpec the full set of positions. Arguments already present are kept.
QVariantList padded(const MemberDecl& d, QVariantList args)
{
    for (qsizetype i = args.size(); i < qsizetype(d.args.size()); ++i)
        args.append(d.args[size_t(i)].defaultValue());
    return args;
}

// The detail members run their table binding: "@New_Id" (or the return value)
// after an add, the member's constant otherwise.
QVariant detailMember(TQort& rdm, const MemberDecl& d, QVariantList& args)
{
    return rdm.call().run(tableSpec(rdm, d, args), args);
}

} // namespace

namespace lookupadmin {

QString accSummLine(const QVariant& summ, const QVariant& currencyName)
{
    // Rounding comes before the zero test: -0.004 becomes -0.4, rounds to negative zero and is
    // then replaced, giving "0.00".
    double v = std::round(toDouble(summ) * 100.0) / 100.0;
    if (v == 0.0)
        v = 0.0; // no "-0.00"
    const QString name = isNullish(currencyName) ? QString() : currencyName.toString();
    return QString::number(v, 'f', 2) + u' ' + name;
}

// Reads the rows itself because run looks at one row only. Each row becomes a line, joined by CR
// LF; no rows give empty text, and so does a database failure, which is logged.
QVariant UN_AccSumm(TQort& rdm, const QVariant& idAcc, const QVariant& date)
{
    const MemberDecl& d = decl("UN_AccSumm");
    const CallSpec spec = tableSpec(rdm, d, padded(d, {idAcc, date}));
    MemberCall& mc = rdm.call();
    StoredProc& p = mc.proc();
    QString text;
    try {
        p.prepare(spec.procedure);
        for (const CallParam& param : spec.params)
            param.ifExists ? p.setParamIfExists(param.param, param.value) : p.setParam(param.param, param.value);
        p.open(spec.timeoutSec);
        const ResultSet& rs = p.result();
        const int summ = rs.columnIndex(QStringLiteral("Summ"));
        const int name = rs.columnIndex(QStringLiteral("CrnName"));
        for (const QVariantList& row : rs.rows) {
            if (!text.isEmpty())
                text += QStringLiteral("\r\n");
            text += accSummLine(row.value(summ), row.value(name));
        }
        // Closing drops the result, so the rows must be turned into text before it.
        p.close();
    } catch (const DbError& e) {
        p.close();
        // The command text survives close(), so the entry still names the procedure.
        mc.LogEvent(p.commandText() + u' ' + e.message());
        return QVariant(QString());
    }
    return QVariant(text);
}

QVariant GetMeasureName(TQort& rdm, const QVariant& idMeasure)
{
    const MemberDecl& d = decl("GetMeasureName");
    CallSpec spec = tableSpec(rdm, d, padded(d, {idMeasure}));
    // The name is read whether or not a row came: empty text without one.
    spec.result = CallResult::One;
    // With result One a completed call answers 1 even without a row, so a null answer from run can
    // only mean failure. That keeps "failed" (Null) apart from "no such measure" (empty text).
    spec.failureValue = nullValue();
    // Index 0 points into the one-element list below, not into the member's arguments. Without a
    // row run leaves that element alone, and the empty text stays.
    spec.outputs = {{0, QStringLiteral("Name")}};
    QVariantList name{QVariant(QString())};
    const QVariant r = rdm.call().run(spec, name);
    if (isNullish(r))
        return nullValue();
    return QVariant(isNullish(name.value(0)) ? QString() : name.value(0).toString());
}

// The spec is written by hand instead of taken from the member table. The table name travels as a
// parameter value. No row, or a null density, answers an empty variant; a database error is raised
// to the caller.
QVariant SHOWCONTIG(TQort& rdm, const QVariant& tableName)
{
    CallSpec spec;
    spec.procedure = kDensityFunc;
    spec.params = {{kTableParam, tableName}};
    spec.open = true;
    spec.result = CallResult::Field;
    spec.field = QStringLiteral("ScanDensity");
    spec.failure = FailureRule::RaiseNoLog;
    spec.failureValue = QVariant();
    QVariantList none;
    const QVariant r = rdm.call().run(spec, none);
    return isNullish(r) ? QVariant() : QVariant(toDouble(r));
}

qint32 DBREINDEX(TQort& rdm, const QVariant& tableName)
{
    // REINDEX locks the table until the end of the transaction: never inside
    // a client's transaction.
    if (rdm.session().inTransaction()) {
        rdm.call().LogEvent(kReindexFunc + u' ' + QString::fromUtf8(kReindexInTransactionText));
        return -1;
    }
    const MemberBinding* b = findBinding("DBREINDEX");
    CallSpec spec;
    spec.procedure = kReindexFunc;
    spec.params = {{kTableParam, tableName}};
    spec.result = CallResult::One;
    spec.failure = FailureRule::LogReturn;
    spec.failureValue = QVariant::fromValue(qint32(-1));
    // The binding is consulted for the timeout alone, with the session default when there is none.
    spec.timeoutSec = b ? timeoutSeconds(*b) : PgSession::kDefaultTimeoutSec;
    QVariantList none;
    return toInt32(rdm.call().run(spec, none), -1);
}

QVariant CurByID(TQort& rdm, QVariantList& args)
{
    const MemberDecl& d = decl("CurByID");
    // Padding must come first: the names and the rate are written to positions 1 to 3, which a
    // short list would not have.
    args = padded(d, args);
    const CallSpec spec = tableSpec(rdm, d, args);
    MemberCall& mc = rdm.call();
    StoredProc& p = mc.proc();
    try {
        p.prepare(spec.procedure);
        for (const CallParam& param : spec.params)
            param.ifExists ? p.setParamIfExists(param.param, param.value) : p.setParam(param.param, param.value);
        p.open(spec.timeoutSec);
        const ResultSet& rs = p.result();
        // Without a row the names and the rate keep the values they came with.
        if (rs.rows.isEmpty()) {
            p.close();
            return QVariant::fromValue(qint32(-1));
        }
        const QVariantList& row = rs.rows.first();
        const auto column = [&](const char* name) { return row.value(rs.columnIndex(QString::fromLatin1(name))); };
        const auto text = [](const QVariant& v) { return isNullish(v) ? QString() : v.toString(); };
        args[1] = text(column("Name"));
        args[2] = text(column("ShortName"));
        const qint32 units = toInt32(column("Value"), 0);
        // The base currency wins over any stored rate. Otherwise Rate 95 for Value 100 gives 0.95
        // per unit; a Value of 0 or less skips the division and leaves the caller's rate.
        if (!isNullish(column("Base")) && column("Base").toBool())
            args[3] = QVariant::fromValue(qint32(1));
        else if (units > 0)
            args[3] = toDouble(column("Rate")) / double(units);
        p.close();
        return QVariant::fromValue(qint32(1));
    } catch (const DbError& e) {
        p.close();
        mc.LogEvent(p.commandText() + u' ' + e.message());
        return QVariant::fromValue(qint32(-1));
    }
}

} // namespace lookupadmin

void registerMaintenanceMembers()
{
    // One handler serves these five, because the declaration it receives leads to the member's own
    // binding.
    for (const char* member :
        {"SetGroupDetail", "SetMeasureDetail", "SetBusinessDetail", "SetReplicatorDetail", "SetUserDetail_2"})
        registerOwnMember(QString::fromLatin1(member), detailMember);
    registerOwnMember(QStringLiteral("UN_AccSumm"), [](TQort& rdm, const MemberDecl&, QVariantList& args) {
        return lookupadmin::UN_AccSumm(rdm, args.value(0), args.value(1));
    });
    registerOwnMember(QStringLiteral("GetMeasureName"), [](TQort& rdm, const MemberDecl&, QVariantList& args) {
        return lookupadmin::GetMeasureName(rdm, args.value(0));
    });
    registerOwnMember(QStringLiteral("CurByID"),
        [](TQort& rdm, const MemberDecl&, QVariantList& args) { return lookupadmin::CurByID(rdm, args); });
    registerOwnMember(QStringLiteral("SHOWCONTIG"),
        [](TQort& rdm, const MemberDecl&, QVariantList& args) { return lookupadmin::SHOWCONTIG(rdm, args.value(0)); });
    registerOwnMember(QStringLiteral("DBREINDEX"), [](TQort& rdm, const MemberDecl&, QVariantList& args) {
        return QVariant::fromValue(lookupadmin::DBREINDEX(rdm, args.value(0)));
    });
}

} // namespace qrt::server
