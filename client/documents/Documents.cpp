#include "Documents.h"

#include "WindowCatalogue.h"
#include "uDocDict.h"
#include "uDocList.h"

namespace qrt::client {

void SetupDocuments(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowDocDict"), [] { ShowDocDict(); });
    catalogue.addOpener(QStringLiteral("aShowDocList"), [] { ShowDocList(QVariant(), 0); });
    catalogue.services.showDocList
        = [](const QVariant& operId, const QVariant& business) { ShowDocList(operId, business); };
}

} // namespace qrt::client
