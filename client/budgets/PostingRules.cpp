/*
 * Registers the rule list and named constants windows, the generation of operations, and a maker
 * for the named constants frame.
 */
#include "PostingRules.h"

#include "ArcConstants.h"
#include "WindowCatalogue.h"
#include "frCnstItem.h"
#include "uAPList.h"
#include "uAPOperList.h"
#include "uCnstItem.h"

namespace qrt::client {

void SetupPostingRules(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowAPList"), [] { ShowAPList(); });
    catalogue.addOpener(QStringLiteral("aShowCnstItem"), [] { ShowCnstItem(); });
    catalogue.services.runOperGeneration = [](QWidget* owner, int operId) { RunOperGeneration(owner, operId, 0); };
    SetNamedConstantsMaker([](QWidget* parent) {
        auto* frame = new TfCnstItem(parent);
        // The setter holds a plain pointer to the frame, so it must not be called once the frame
        // is destroyed.
        return NamedConstantsFrame{frame, [frame](int business) { frame->SetBusiness(business); }};
    });
}

} // namespace qrt::client
