#pragma once

// The server side of a client data set: named providers that deliver data
// packets, take change packets back and run commands. The transport
// implements it; tests use fakes.

#include "DataPacket.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::client {

enum class ParamDirection { Input, Output, InputOutput, ReturnValue };

// One parameter of a provider: the name with "@", the declared type and,
// once set, the value (Empty while unassigned).
struct ProviderParam {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;
    ParamDirection direction = ParamDirection::Input;
    QVariant value;
};

using ParamList = QList<ProviderParam>;

// Index of a parameter by name without letter case; "@" on either side is
// optional. -1 when there is none.
inline int paramIndex(const ParamList& params, QStringView name)
{
    const auto bare = [](QStringView s) { return s.startsWith(u'@') ? s.mid(1) : s; };
    const QStringView wanted = bare(name);
    for (int i = 0; i < params.size(); ++i)
        if (bare(params[i].name).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

class ProviderSource {
public:
    virtual ~ProviderSource() = default;

    // The provider's parameter list: the return value first, then the
    // parameters in the procedure's order.
    virtual ParamList getParams(const QString& provider) = 0;
    // All records of the provider for the given parameters.
    virtual DataPacket getRecords(const QString& provider, const ParamList& params) = 0;
    // The same records either decoded (packet) or as the encoded packet
    // (encoded, not empty) for the data set to decode into its own storage.
    struct Records {
        DataPacket packet;
        QByteArray encoded;
    };
    virtual Records fetchRecords(const QString& provider, const ParamList& params)
    {
        return {getRecords(provider, params), {}};
    }
    // Applies the changes; the server stops after more than maxErrors
    // failed rows (-1: no limit).
    virtual ApplyResult applyUpdates(
        const QString& provider, const ChangePacket& delta, int maxErrors, const ParamList& params)
        = 0;
    // Runs the provider's command; answers the parameters with their out values.
    virtual ParamList execute(const QString& provider, const ParamList& params) = 0;

    // The parameter list, asked from the server once per provider.
    const ParamList& cachedParams(const QString& provider)
    {
        const QString key = provider.toLower();
        auto it = m_paramCache.find(key);
        if (it == m_paramCache.end())
            it = m_paramCache.insert(key, getParams(provider));
        return *it;
    }
    void forgetCachedParams() { m_paramCache.clear(); }

private:
    QHash<QString, ParamList> m_paramCache;
};

} // namespace qrt::client
