// The client's data module logged in to a benchmark's svc_Qort as the bench
// user, with dialogs answered Yes and their texts printed to stderr.
#pragma once

#include "DialogService.h"
#include "uDM.h"

#include <QMessageBox>

#include <cstdio>

namespace qrt::bench {

inline bool loginClient(client::TDM& dm, quint16 port)
{
    using client::TDM;
    dm.rsCA().connect({QStringLiteral("127.0.0.1"), port, QString::fromLatin1(TDM::kServerClass), {}, 5000, 600000,
        kDefaultMaxFrameSize});
    if (dm.call(QStringLiteral("DoLogin"), {QStringLiteral("bench"), QStringLiteral("bench")}).result.toInt() != 1)
        return false;
    dm.id_User = dm.call(QStringLiteral("id_User")).result;
    dm.ReloadBsnList();
    client::DialogService::setHandler([](const client::DialogRequest& r) {
        std::fprintf(stderr, "bench dialog: %s\n", qPrintable(r.text));
        return QMessageBox::Yes;
    });
    return true;
}

} // namespace qrt::bench
