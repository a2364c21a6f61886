#include "ProviderEngine.h"

#include "MemberCall.h"
#include "svc_QortObject.h"
#include "uRDM.h"

#include <QtEndian>

namespace qrt::server {

namespace {

// Type oids of the built-in types a function may return.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
                   kBpchar = 1042, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

constexpr int kDefaultTextSize = 255;

bool isUserParam(QStringView name)
{
    if (name.startsWith(u'@'))
        name = name.mid(1);
    return name.compare(QLatin1String("id_User"), Qt::CaseInsensitive) == 0;
}

bool isPasswordField(QStringView name)
{
    return name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

bool isRowVersion(const FieldDef& f)
{
    return f.type == FieldType::Bytes && f.size == 8;
}

// A value already in the field's representation needs no conversion.
bool fits(const FieldDef& f, const QVariant& v)
{
    switch (valueKind(v)) {
    case ValueKind::Null:
        return true;
    case ValueKind::Int32:
        return f.type == FieldType::Integer || f.type == FieldType::AutoInc;
    case ValueKind::Int16:
        return f.type == FieldType::SmallInt;
    case ValueKind::Int64:
        return f.type == FieldType::LargeInt;
    case ValueKind::Bool:
        return f.type == FieldType::Boolean;
    case ValueKind::Double:
        return f.type == FieldType::Float;
    case ValueKind::Text:
        return f.type == FieldType::String;
    case ValueKind::DateTime:
        return f.type == FieldType::DateTime;
    case ValueKind::Date:
        return f.type == FieldType::Date;
    case ValueKind::Bytes:
        return f.type == FieldType::Bytes;
    case ValueKind::Decimal:
        return f.type == FieldType::Bcd && v.value<Decimal>().scale() == f.scale;
    default:
        return false;
    }
}

QVariant rowVersionBytes(qint64 version)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(version, bytes.data());
    return QVariant(bytes);
}

[[noreturn]] void badValue(const ProviderDecl& decl, const FieldDef& f, const QVariant& v)
{
    throw RpcError(RpcError::Kind::Server,
        QStringLiteral("Провайдер %1: значение поля %2 (%3) не приводится к типу %4")
            .arg(decl.name, f.name, debugText(v), f.notation()));
}

// One value of a result in the field's type.
QVariant toField(const ProviderDecl& decl, const FieldDef& f, QVariant&& v)
{
    if (fits(f, v))
        return std::move(v);
    if (isRowVersion(f)) {
        const ValueKind k = valueKind(v);
        if (k == ValueKind::Int64 || k == ValueKind::Int32 || k == ValueKind::Int16)
            return rowVersionBytes(v.toLongLong());
    }
    auto typed = coerceToField(f, v);
    if (!typed)
        badValue(decl, f, v);
    return *std::move(typed);
}

// The field of a column the catalogue does not declare, after its database type.
FieldDef columnField(const QString& name, unsigned oid, const QList<QVariantList>& rows, int column)
{
    FieldDef f;
    f.name = name;
    int maxLength = 0;
    int maxScale = -1;
    ValueKind seen = ValueKind::Null;
    for (const QVariantList& row : rows) {
        const QVariant& v = row[column];
        const ValueKind k = valueKind(v);
        if (k == ValueKind::Text)
            maxLength = qMax(maxLength, int(v.toString().size()));
        else if (k == ValueKind::Bytes)
            maxLength = qMax(maxLength, int(v.toByteArray().size()));
        else if (k == ValueKind::Decimal)
            maxScale = qMax(maxScale, v.value<Decimal>().scale());
        if (seen == ValueKind::Null && k != ValueKind::Null)
            seen = k;
    }
    switch (oid) {
    case kBool:
        seen = ValueKind::Bool;
        break;
    case kInt2:
        seen = ValueKind::Int16;
        break;
    case kInt4:
        seen = ValueKind::Int32;
        break;
    case kInt8:
    case kOid:
        seen = ValueKind::Int64;
        break;
    case kFloat4:
    case kFloat8:
        seen = ValueKind::Double;
        break;
    case kNumeric:
        seen = ValueKind::Decimal;
        break;
    case kDate:
        seen = ValueKind::Date;
        break;
    case kTimestamp:
    case kTimestampTz:
        seen = ValueKind::DateTime;
        break;
    case kBytea:
        seen = ValueKind::Bytes;
        break;
    case 0:
        break;
    default:
        seen = ValueKind::Text;
        break;
    }
    switch (seen) {
    case ValueKind::Bool:
        f.type = FieldType::Boolean;
        break;
    case ValueKind::Int16:
        f.type = FieldType::SmallInt;
        break;
    case ValueKind::Int32:
        f.type = FieldType::Integer;
        break;
    case ValueKind::Int64:
        // Row versions are bigints in the database and bytes on the wire.
        if (name.compare(QLatin1String("LastUpdated"), Qt::CaseInsensitive) == 0) {
            f.type = FieldType::Bytes;
            f.size = 8;
        } else {
            f.type = FieldType::LargeInt;
        }
        break;
    case ValueKind::Double:
        f.type = FieldType::Float;
        break;
    case ValueKind::Decimal:
        f.type = FieldType::Bcd;
        f.size = 19;
        f.scale = maxScale < 0 ? 4 : maxScale;
        break;
    case ValueKind::Date:
        f.type = FieldType::Date;
        break;
    case ValueKind::DateTime:
        f.type = FieldType::DateTime;
        break;
    case ValueKind::Bytes:
        f.type = FieldType::Bytes;
        f.size = qMax(1, maxLength);
        break;
    default:
        f.type = FieldType::String;
        f.size = qMax(kDefaultTextSize, maxLength);
        if (oid == kBpchar)
            f.flags |= FieldFixedChar;
        break;
    }
    return f;
}

// Result column types from the function's declared table columns.
QList<unsigned> tableColumnTypes(const FuncSignature& sig, qsizetype columns)
{
    QList<unsigned> types;
    for (const FuncArg& a : sig.args)
        if (a.mode == 't' || a.mode == 'o' || a.mode == 'b')
            types << a.typeOid;
    if (types.size() != columns)
        types.clear();
    return types;
}

} // namespace

DataPacket providerPacket(const ProviderDecl& decl, ResultSet&& result, const QList<unsigned>& columnTypes, int count)
{
    DataPacket packet;
    if (count >= 0 && result.rows.size() > count)
        result.rows.resize(count);
    const qsizetype nRows = result.rows.size();
    packet.rows.reserve(nRows);
    if (decl.declaresFields) {
        packet.fields = decl.fields;
        // Column of each declared field; -1 for fields delivered as Null.
        QList<int> source;
        for (const FieldDef& f : decl.fields) {
            if (f.has(FieldCalculated) || isPasswordField(f.name)) {
                source << -1;
                continue;
            }
            const int c = result.columnIndex(f.name);
            if (c < 0)
                throw RpcError(RpcError::Kind::Server,
                    QStringLiteral("Провайдер %1: процедура %2 не вернула поле %3")
                        .arg(decl.name, decl.procedure, f.name));
            source << c;
        }
        bool inPlace = source.size() == result.columns.size();
        for (qsizetype i = 0; inPlace && i < source.size(); ++i)
            inPlace = source[i] == i;
        for (QVariantList& in : result.rows) {
            if (inPlace) {
                // Columns already in the declared order: convert the row where it is.
                for (qsizetype i = 0; i < in.size(); ++i)
                    if (!fits(packet.fields[i], in[i]))
                        in[i] = toField(decl, packet.fields[i], std::move(in[i]));
                packet.rows.append(std::move(in));
                continue;
            }
            Row row;
            row.reserve(source.size());
            for (qsizetype i = 0; i < source.size(); ++i)
                row << (source[i] < 0 ? nullValue() : toField(decl, packet.fields[i], std::move(in[source[i]])));
            packet.rows.append(std::move(row));
        }
        return packet;
    }
    const qsizetype nCols = result.columns.size();
    QList<qsizetype> nulled;
    QList<qsizetype> versions;
    for (qsizetype c = 0; c < nCols; ++c) {
        QString name = result.columns[c];
        for (const QString& known : decl.readFields)
            if (known.compare(name, Qt::CaseInsensitive) == 0) {
                name = known;
                break;
            }
        FieldDef f = columnField(name, columnTypes.value(c), result.rows, int(c));
        if (isPasswordField(name))
            nulled << c;
        else if (isRowVersion(f))
            versions << c;
        packet.fields << std::move(f);
    }
    for (QVariantList& row : result.rows) {
        for (qsizetype c : std::as_const(nulled))
            row[c] = nullValue();
        for (qsizetype c : std::as_const(versions))
            if (!isNull(row[c]) && valueKind(row[c]) != ValueKind::Bytes)
                row[c] = rowVersionBytes(row[c].toLongLong());
        packet.rows.append(std::move(row));
    }
    return packet;
}

ProviderEngine::ProviderEngine(PgSession& session, UserSource user, TEventLogger& logger)
    : m_session(session)
    , m_user(std::move(user))
    , m_logger(logger)
    , m_providers(&allProviders())
{
    index();
}

ProviderEngine::ProviderEngine(PgSession& session, UserSource user, QList<ProviderDecl> providers, TEventLogger& logger)
    : m_session(session)
    , m_user(std::move(user))
    , m_logger(logger)
    , m_own(std::move(providers))
{
    m_providers = &*m_own;
    index();
}

ProviderEngine::~ProviderEngine() = default;

void ProviderEngine::index()
{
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
    // The user filter is the logged-in user, whatever the client sent or left out.
    for (qsizetype i = 0; i < decl.params.size(); ++i) {
        if (!isUserParam(decl.params[i].name))
            continue;
        while (values.size() <= i)
            values << nullValue();
        const QVariant user = m_user ? m_user() : QVariant();
        values[i] = isNullish(user) ? nullValue() : user;
    }
    return values;
}

DataPacket ProviderEngine::readProvider(const QString& provider, const QVariantList& args, int count, int)
{
    const ProviderDecl& decl = require(provider);
    const QVariantList values = readArguments(decl, args);
    try {
        ResultSet result = m_session.callPositional(decl.procedure, values, decl.timeoutSeconds);
        QList<unsigned> types;
        if (!decl.declaresFields)
            types = tableColumnTypes(*m_session.signature(decl.procedure), result.columns.size());
        return providerPacket(decl, std::move(result), types, count);
    } catch (const DbError& e) {
        logHidden(decl, e);
        throw MemberCall::toRpc(e);
    }
}

ApplyResult ProviderEngine::applyProvider(
    const QString& provider, const ChangePacket& changes, int maxErrors, const QVariantList&)
{
    const ProviderDecl& decl = require(provider);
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
    if (e.kind() == DbError::Kind::Value || (e.kind() != DbError::Kind::Timeout && e.logText() != e.message()))
        m_logger.LogMessage(decl.name + u' ' + e.logText(), EventType::Error, 0, 0);
}

void registerProviderEngine()
{
    setProviderBackendFactory([](TQort& rdm) -> std::unique_ptr<ProviderBackend> {
        return std::make_unique<ProviderEngine>(rdm.session(), [&rdm] { return rdm.id_User(); });
    });
}

} // namespace qrt::server
