#pragma once

// The search result window (TSearchResult), "Результат поиска": runs one
// saved filter on the filter server and shows the operations found in the
// operations journal frame; every run opens a window of its own.

#include "ClientDataSet.h"

#include <QVariant>
#include <QWidget>

#include <memory>

class QPushButton;

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

class RpcProviderSource;
class TfArc;

class TSearchResult : public QWidget {
    Q_OBJECT

    std::unique_ptr<RpcProviderSource> m_source; // outlives the data sets

public:
    TSearchResult();
    ~TSearchResult() override;

    // Runs the filter on the filter server into the journal frame; errors travel on.
    void ExecFilter(RpcConnection& connection, int filterId, const QVariant& userId);

    TfArc* fArc1 = nullptr;
    QPushButton* btnClose = nullptr;
    ClientDataSet cdsSQLStr;
    ClientDataSet cdsCondList2;
    ClientDataSet cdsData;
};

// A new result window running the filter; when the run fails the window is
// closed and the error shown. Answers the window, nullptr after a failure.
TSearchResult* ShowSearchResult(RpcConnection& connection, int filterId, const QVariant& userId);

} // namespace qrt::client
