/*
 * Declares the provider source that forwards each request to a connection it borrows, while the
 * parameter cache comes from the base class.
 */
#pragma once

// The providers of a served object reached over the transport, for client
// data sets.

#include "ProviderSource.h"

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

class RpcProviderSource : public ProviderSource {
public:
    explicit RpcProviderSource(RpcConnection& connection)
        : m_connection(connection)
    {
    }

    ParamList getParams(const QString& provider) override;
    DataPacket getRecords(const QString& provider, const ParamList& params) override;
    Records fetchRecords(const QString& provider, const ParamList& params) override;
    ApplyResult applyUpdates(
        const QString& provider, const ChangePacket& delta, int maxErrors, const ParamList& params) override;
    ParamList execute(const QString& provider, const ParamList& params) override;

    RpcConnection& connection() const { return m_connection; }

private:
    // Not owned: the connection must outlive this object. As a reference it cannot be rebound, so
    // one source serves one connection for life.
    RpcConnection& m_connection;
};

} // namespace qrt::client
