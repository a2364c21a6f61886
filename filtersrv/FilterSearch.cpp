/*
 * Runs a client's structured search and returns the result as an encoded packet. Both entry points
 * check the login, decode the request, settle which businesses the user may search, build SQL from
 * the cached model and run it through runCapped. The list then feeds the keys of the found rows to
 * a second engine that reads the journal rows, while the tree packs the summary rows itself. Scope
 * limits go into the statement through searchOptions, so they act inside the search and not on its
 * result.
 */
#include "FilterSearch.h"

#include "PacketCodec.h"
#include "ProviderEngine.h"
#include "SearchRequest.h"
#include "SearchSql.h"
#include "UnivFilter.h"
#include "uRDM.h"

namespace qrt::filtersrv {

namespace {

// Being noreturn, it lets callers go on as if the check had passed, as businesses does when it
// dereferences typed.
[[noreturn]] void refuse(const QString& text)
{
    throw RpcError(RpcError::Kind::Server, text);
}

// The journal rows of found rows: the layout of the journal ("dsArc2") read
// through "FLT_FoundRows" with the rows as array texts.
server::ProviderDecl foundRowsDecl()
{
    // The row names the function and its four array parameters but leaves the fields empty. They
    // are copied from the journal's declaration, so a change of the journal's layout reaches the
    // search without an edit here.
    QStringList errors;
    const server::ProviderRow row{"FLT_FoundRows", "FLT_FoundRows", server::ProviderUpdates::ReadOnly,
        "@bsns S1000, @opers S1000, @mirrs S1000, @wares S1000", ""};
    server::ProviderDecl decl = server::providerFromRow(row, errors);
    if (const server::ProviderDecl* journal = server::findProvider(u"dsArc2")) {
        decl.declaresFields = journal->declaresFields;
        decl.fields = journal->fields;
    }
    return decl;
}

// "{1,2,NULL}" of integers, "{t,f}" of booleans.
QString arrayText(const QList<QVariantList>& rows, int column)
{
    // A null is written as NULL, not skipped, so the arrays made from different columns of the
    // same rows keep equal length and position i means the same found row in each. Rows holding 5,
    // null and 7 in the column give "{5,NULL,7}"; no rows give "{}".
    QStringList items;
    items.reserve(rows.size());
    for (const QVariantList& row : rows) {
        const QVariant& v = row.value(column);
        if (isNullish(v))
            items << QStringLiteral("NULL");
        else if (valueKind(v) == ValueKind::Bool)
            items << (v.toBool() ? QStringLiteral("t") : QStringLiteral("f"));
        else
            items << QString::number(v.toLongLong());
    }
    return u'{' + items.join(u',') + u'}';
}

// The ids 101 and 102 give "{101,102}", and an empty list gives "{}".
QString intArrayText(const QList<int>& ids)
{
    QStringList items;
    for (int id : ids)
        items << QString::number(id);
    return u'{' + items.join(u',') + u'}';
}

// A field for a column of the summary, typed by its first value.
FieldDef summaryField(const QString& name, const QList<QVariantList>& rows, int column)
{
    // Nulls are passed over until a typed value decides, so NULL, NULL, 7 gives an integer field.
    // Text does not end the loop, because every row must be measured: "Альфа" and "Бета" need a
    // size of at least 5. A column of nulls alone stays a string.
    FieldDef f;
    f.name = name;
    f.type = FieldType::String;
    for (const QVariantList& row : rows) {
        const QVariant& v = row.value(column);
        switch (valueKind(v)) {
        case ValueKind::Bool:
            f.type = FieldType::Boolean;
            return f;
        case ValueKind::Int16:
        case ValueKind::Int32:
            f.type = FieldType::Integer;
            return f;
        case ValueKind::Int64:
            f.type = FieldType::LargeInt;
            return f;
        case ValueKind::Double:
        case ValueKind::Decimal:
            f.type = FieldType::Float;
            return f;
        case ValueKind::DateTime:
            f.type = FieldType::DateTime;
            return f;
        case ValueKind::Date:
            f.type = FieldType::Date;
            return f;
        case ValueKind::Text:
            f.size = qMax(f.size, int(v.toString().size()));
            break;
        default:
            break;
        }
    }
    // A string column with only nulls or empty texts still gets a width of 1.
    f.size = qMax(f.size, 1);
    return f;
}

// The fields are typed from all rows, before count cuts them, so types and widths do not depend on
// how many rows are sent.
QByteArray summaryPacket(const server::ResultSet& rs, int count)
{
    DataPacket p;
    for (int c = 0; c < rs.columns.size(); ++c)
        p.fields << summaryField(rs.columns[c], rs.rows, c);
    // A negative count means all rows. With 3 rows, a count of 10 sends 3 and a count of 0 sends
    // the fields alone.
    const qsizetype n = count < 0 ? rs.rows.size() : qMin<qsizetype>(count, rs.rows.size());
    for (qsizetype r = 0; r < n; ++r) {
        Row row = rs.rows[r];
        // summaryField declares decimal columns as Float, so their values must become doubles
        // before encoding. The row was copied above because the result set is const.
        for (QVariant& v : row)
            if (valueKind(v) == ValueKind::Decimal)
                v = v.value<Decimal>().toDouble();
        p.rows << row;
    }
    return PacketCodec::encode(p);
}

} // namespace

// m_found is an engine of its own holding one declaration, so "FLT_FoundRows" does not appear
// among the provider names offered to clients. The limits are copied; rdm and engine are
// references and must outlive this object.
FilterSearch::FilterSearch(server::TQort& rdm, server::ProviderEngine& engine, const SearchLimits& limits)
    : m_rdm(rdm)
    , m_engine(engine)
    , m_limits(limits)
    , m_found(std::make_unique<server::ProviderEngine>(
          rdm.session(), [&rdm] { return rdm.id_User(); }, QList<server::ProviderDecl>{foundRowsDecl()}))
{
}

FilterSearch::~FilterSearch() = default;

const filter::TTaskMasterClass& FilterSearch::model()
{
    // The model is loaded on first use and kept as long as this object lives. m_model is set only
    // after the load has finished, so a failed read leaves it empty and the next search tries
    // again.
    if (!m_model) {
        auto model = std::make_unique<filter::TTaskMasterClass>();
        const QVariantList id{kOperationsModel};
        filter::LoadFilterModel(*model, m_engine.readProvider(QStringLiteral("dsGetObj"), id, -1, 0),
            m_engine.readProvider(QStringLiteral("dsGetUnivPropList"), id, -1, 0));
        m_model = std::move(model);
    }
    return *m_model;
}

QList<int> FilterSearch::readIds(const char* sql, const QVariantList& params)
{
    // Takes the first column of each row as an integer. Database errors leave here already turned
    // into RPC errors, so callers need no handler of their own.
    QList<int> out;
    try {
        const server::ResultSet rs = m_rdm.session().execInternal(sql, params);
        for (const QVariantList& row : rs.rows)
            out << row.value(0).toInt();
    } catch (const server::DbError& e) {
        throw server::MemberCall::toRpc(e);
    }
    return out;
}

QList<int> FilterSearch::businesses(const QVariant& business)
{
    // A missing or null business is sent to the function as NULL. A value that does not fit an
    // integer field is refused, with at most 100 characters of it in the message.
    QVariant id = nullValue();
    if (!isNullish(business) && !isMissing(business)) {
        const auto typed = coerceToField(FieldDef{QStringLiteral("id_business"), FieldType::Integer}, business);
        if (!typed)
            refuse(QStringLiteral("Неверное значение параметра @id_business: %1").arg(debugText(business).left(100)));
        id = *typed;
    }
    const QList<int> out = readIds("SELECT unnest(flt_search_businesses($1::integer))", {id});
    // Past this check the list has at least one business, so no search is built with an empty
    // scope.
    if (out.isEmpty())
        refuse(QStringLiteral("Нет бизнесов, в которых вам разрешен просмотр операций"));
    return out;
}

server::ResultSet FilterSearch::runCapped(const filter::SafeSql& sql)
{
    server::PgSession& session = m_rdm.session();
    // The search needs a transaction of its own and ends it with a rollback. Inside a client's
    // open transaction that rollback would throw away the client's unsaved work.
    if (session.inTransaction())
        refuse(QStringLiteral("Поиск нельзя выполнить внутри начатой транзакции"));
    // Asking for one row more than the cap tells a full result from an oversized one: with a cap
    // of 100000 the limit is 100001. The sum is made in qint64 so the largest int cap does not
    // overflow. The built text must therefore not end with a semicolon or a LIMIT of its own.
    const QByteArray text = (sql.text + QStringLiteral("\nLIMIT %1").arg(qint64(m_limits.rowCap) + 1)).toUtf8();
    QVariantList params;
    params.reserve(sql.binds.size());
    for (const filter::SqlBind& b : sql.binds)
        params << b.text;
    server::ResultSet rs;
    try {
        // The settings made after this use set_config with true, which binds them to the
        // transaction. The rollback thus gives the session back its own role and write access, and
        // it loses nothing since the search only reads.
        session.begin();
        // Every search is planned for its own values: a generic plan of a
        // text seen before cannot tell a narrow pattern or period from a wide one.
        session.execInternal("SELECT set_config('transaction_read_only', 'on', true), set_config('role', $1, true), "
                             "set_config('jit', 'off', true), set_config('plan_cache_mode', 'force_custom_plan', true)",
            {m_limits.role});
        rs = session.execInternal(text.constData(), params, m_limits.timeoutSeconds);
        session.rollback();
    } catch (const server::DbError& e) {
        // A second failure during the rollback is dropped so that the first error, the one that
        // explains what happened, reaches the client.
        try {
            if (session.inTransaction() || session.transactionLost())
                session.rollback();
        } catch (const server::DbError&) {
        }
        // A time-out gets its own kind and advice to narrow the search; other errors are logged
        // first and then converted.
        if (e.kind() == server::DbError::Kind::Timeout)
            throw RpcError(RpcError::Kind::DatabaseTimeout,
                QStringLiteral("Поиск прерван: он не уложился в %1 с. Уточните условия поиска")
                    .arg(m_limits.timeoutSeconds));
        m_rdm.call().LogEvent(QStringLiteral("Поиск: ") + e.logText());
        throw server::MemberCall::toRpc(e);
    }
    // Exactly rowCap rows pass, one more is refused. The transaction is already closed here, so
    // throwing leaves nothing open.
    if (rs.rows.size() > m_limits.rowCap)
        refuse(QStringLiteral("Найдено больше %1 строк. Уточните условия поиска").arg(m_limits.rowCap));
    return rs;
}

QByteArray FilterSearch::list(const QVariant& business, const QVariant& search, int count)
{
    // The cheap checks come first: login, then the request's form, and only then the queries for
    // businesses and scope.
    m_rdm.requireLogin();
    const filter::SearchRequest request = decodeSearch(search);
    const QList<int> bsns = businesses(business);
    const filter::SafeSearch built = filter::BuildSafeSearch(request, model(), searchOptions(bsns));
    const server::ResultSet found = runCapped(built.found);
    // The order follows the parameters in foundRowsDecl: @bsns, then @opers, @mirrs and @wares
    // from found columns 0, 1 and 2. This read runs after the search transaction has ended, so no
    // longer under the search role.
    const QVariantList args{
        intArrayText(bsns), arrayText(found.rows, 0), arrayText(found.rows, 1), arrayText(found.rows, 2)};
    // count limits only this last read; the row cap has already been judged on everything found.
    return m_found->readProviderEncoded(QStringLiteral("FLT_FoundRows"), args, count, 0);
}

QByteArray FilterSearch::tree(const QVariant& business, const QVariant& search, int count)
{
    m_rdm.requireLogin();
    const filter::SearchRequest request = decodeSearch(search);
    // Without levels or aggregates there is nothing to summarize, so the request is refused before
    // any query runs.
    if (!request.grouped())
        refuse(QStringLiteral("Не заданы уровни группировки и агрегаты"));
    const QList<int> bsns = businesses(business);
    filter::SafeSearch built = filter::BuildSafeSearch(request, model(), searchOptions(bsns));
    // Several groups: their found rows are read once, before the summary
    // joins them; inlined, the planner joins them to a scan of every
    // operation row. One query is summed in a single pass.
    static const QString inlined = QStringLiteral("WITH found AS (");
    // The match is on the exact opening of the built text. If BuildSafeSearch came to word it
    // differently, the statement would run unchanged, with the same rows but without the forced
    // single read.
    if (built.tree.text.startsWith(inlined))
        built.tree.text.replace(0, inlined.size(), QStringLiteral("WITH found AS MATERIALIZED ("));
    return summaryPacket(runCapped(built.tree), count);
}

filter::SearchRequest FilterSearch::decodeSearch(const QVariant& search)
{
    // Absence is tested before the kind, so a missing parameter gets its own message and not the
    // one about bytes.
    if (isNullish(search) || isMissing(search))
        refuse(QStringLiteral("Не заданы условия поиска"));
    if (valueKind(search) != ValueKind::Bytes)
        refuse(QStringLiteral("Параметр @Search должен быть строкой байтов"));
    return filter::DecodeSearchRequest(search.toByteArray());
}

filter::SearchOptions FilterSearch::searchOptions(const QList<int>& businesses)
{
    filter::SearchOptions o;
    // These column names must exist in the searched table, since the builder works them into the
    // statement.
    o.businesses = businesses;
    o.businessColumn = QStringLiteral("id_business");
    o.rowKeyColumns = {QStringLiteral("id_oper"), QStringLiteral("is_mirr")};
    o.rowLineColumn = QStringLiteral("id_operware");
    // The journal's rule: a row of a counterparty or an account the user may
    // not see is left out (a mirror half has the accounts exchanged).
    if (readIds("SELECT 1 WHERE qrt_user_limited()", {}).isEmpty())
        return o;
    // Reached only when the test query returned a row, that is, for a limited user; others leave
    // above with no visibleOnly entries.
    const QVariantList bsns{intArrayText(businesses)};
    o.visibleOnly.append(
        {{QStringLiteral("id_contragent")}, readIds("SELECT flt_visible_counterparties($1::integer[])", bsns)});
    // One entry names both account columns, so a single query serves the two.
    o.visibleOnly.append({{QStringLiteral("id_acc"), QStringLiteral("id_acc_ext")},
        readIds("SELECT flt_visible_accounts($1::integer[])", bsns)});
    return o;
}

} // namespace qrt::filtersrv
