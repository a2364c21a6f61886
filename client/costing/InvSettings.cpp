/*
 * Reads name and value rows from the server over a struct that starts with the defaults, so a
 * setting without a row keeps its default.
 */
#include "InvSettings.h"

#include "ClientDataSet.h"
#include "ServerAccess.h"

namespace qrt::client {

InvSettings InvSettings::read()
{
    InvSettings s;
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsInvSettings"));
    rows.open();
    rows.forEachRow([&s](const RecordRef& r) {
        const QString name = r.asString(u"Name");
        const QString value = r.asString(u"Value");
        bool ok = false;
        // " 24 " gives 24, while an empty value or "24.5" fails and leaves the field as it was.
        // Unknown names are passed over, and of two rows with the same name the later one wins.
        const int id = value.trimmed().toInt(&ok);
        if (!ok)
            return;
        if (name == u"InvCostBsn")
            s.costBsn = id;
        else if (name == u"InvLineBsn")
            s.lineBsn = id;
        else if (name == u"InvMnForm")
            s.units.form = id;
        else if (name == u"InvMnPrint")
            s.units.print = id;
        else if (name == u"InvMnLam")
            s.units.lam = id;
        else if (name == u"InvMnCut")
            s.units.cut = id;
        else if (name == u"InvPlateCategory")
            s.plateCategory = id;
    });
    return s;
}

} // namespace qrt::client
