#include "Journal.h"

#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "frArc.h"
#include "uArc.h"

namespace qrt::client {

void SetupJournal(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aArc"), [] {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowArc(p);
    });
    catalogue.services.arcBsnId = [] {
        const TArc* arc = TArc::instance();
        return arc && !isNullish(arc->fArc1->FBusiness) ? arc->fArc1->FBusiness.toInt() : -1;
    };
    catalogue.services.arcHandle = []() -> QWidget* {
        TArc* arc = TArc::instance();
        return arc ? arc->fArc1 : nullptr;
    };
    catalogue.services.refreshArcOper = [](int operId) {
        if (TArc* arc = TArc::instance())
            arc->fArc1->RefreshArc(operId, false);
    };
}

} // namespace qrt::client
