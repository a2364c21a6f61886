/*
 * Common helpers for the posting-rule windows: fixed drop-down items, conversion between values
 * and cell text, and short wrappers around server calls. Lists are opened with OpenAPList and then
 * read by APListItems or APLookup, both of which give an empty result while the data set is
 * closed. Null values are filtered out before a conversion or a server call.
 */
#include "APCommon.h"

#include "BsnSelector.h"
#include "DataSetFilter.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "uDM.h"

namespace qrt::client {

const APItems& APKindItems()
{
    static const APItems items{
        {QStringLiteral("Складская"), 1}, {QStringLiteral("Финансовая"), 2}, {QStringLiteral("Взаимозачетная"), 4}};
    return items;
}

const APItems& APTypeItems()
{
    static const APItems items{
        {QStringLiteral("Приходная операция"), true}, {QStringLiteral("Расходная операция"), false}};
    return items;
}

const APItems& APYesNoItems()
{
    static const APItems items{{QStringLiteral("Да"), true}, {QStringLiteral("Нет"), false}};
    return items;
}

const APItems& APKoeffItems(bool withEmpty)
{
    static const APItems items{
        {QStringLiteral("Расчет с контрагентом"), 0}, {QStringLiteral("Прибыль"), 1}, {QStringLiteral("Затрата"), -1}};
    // Copied once from the list above, which therefore has to be initialised first. The blank
    // entry carries an invalid QVariant, so choosing it yields no value.
    static const APItems withBlank = [] {
        APItems all{{QString(), QVariant()}};
        all.append(items);
        return all;
    }();
    return withEmpty ? withBlank : items;
}

QString APCaptionOf(const APItems& items, const QVariant& value)
{
    if (isNullish(value))
        return {};
    for (const auto& [caption, v] : items)
        if (!isNullish(v) && v == value)
            return caption;
    return {};
}

APItems APListItems(const ClientDataSet& ds, QStringView key)
{
    APItems items;
    if (ds.isActive())
        ds.forEachRow([&](const RecordRef& r) { items.append({r.asString(u"Name"), r.value(key)}); });
    return items;
}

QString APValueText(const QVariant& v)
{
    if (isNullish(v))
        return {};
    const int type = v.typeId();
    // 15 digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, where 17 digits would give
    // 0.30000000000000004.
    if (type == QMetaType::Double || type == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

void OpenAPList(
    ClientDataSet& ds, const QString& provider, std::initializer_list<std::pair<const char16_t*, QVariant>> params)
{
    // The data set is closed before its source, provider and parameters change, and opened only
    // once all of them are set.
    ds.close();
    ds.setSource(ServerProviders());
    ds.setProviderName(provider);
    for (const auto& [name, value] : params)
        ds.setParamIfExists(QStringView(name), value);
    ds.open();
}

QString APLookup(const ClientDataSet& ds, QStringView key, const QVariant& id, QStringView field)
{
    QString found;
    if (!ds.isActive() || isNullish(id))
        return found;
    ds.forEachRow([&](const RecordRef& r) {
        // The first match with a non-empty field wins; if a matching row's field is empty, a later
        // row with the same key may still supply the text. Null keys are skipped so that they
        // cannot pass for an id of 0.
        if (found.isEmpty() && !isNullish(r.value(key)) && r.asInteger(key) == id.toLongLong())
            found = r.asString(field);
    });
    return found;
}

QVariant APUserId()
{
    return TDM::instance() ? QVariant(DM().userId()) : QVariant();
}

QString APBusinessName(const QVariant& business)
{
    BusinessSource* source = GetBusinessSource();
    return source ? source->businessName(business) : QString();
}

void RunAPTrans(const std::function<void()>& fn)
{
    // The first function is how the transaction code reaches the server: it sends the member name
    // it is given, without arguments, and drops the answer.
    RunInServerTrans([](const QString& member) { CallServer(member, {}); }, fn);
}

int APResult(const QVariant& answer)
{
    // The -1 keeps a missing answer apart from a real 0.
    return isNullish(answer) ? -1 : answer.toInt();
}

QString APObjectName(const QString& member, const QVariant& id)
{
    if (isNullish(id))
        return {};
    const QVariant name = CallServer(member, {id.toInt()});
    return isNullish(name) ? QString() : name.toString();
}

QString CnstItemName(const QVariant& id)
{
    if (isNullish(id))
        return {};
    // The name comes back in the argument list, at index 1 right after the id, which is why empty
    // places are passed along.
    const RpcCallResult r = CallServerFull(QStringLiteral("AP_CnstGetProp"), {id.toInt(), QVariant(), QVariant()});
    const QVariant name = r.args.value(1);
    return isNullish(name) ? QString() : name.toString();
}

QVariant APNumberFromText(const QString& text)
{
    // Spaces go first, so "1 234,5" reaches the parser as "1234,5" and a cell of spaces counts as
    // empty. The error quotes the text as typed, trimmed only at its ends.
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty())
        return {};
    const std::optional<double> v = parseTypedNumber(t);
    if (!v)
        throw UserError(QStringLiteral("\"%1\" не является числом").arg(text.trimmed()));
    return *v;
}

} // namespace qrt::client
