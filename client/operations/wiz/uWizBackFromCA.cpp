/*
 * Hosts the frame for undoing a shipment in a wizard window: the frame does the checking, the
 * creating and the reporting of the new id, and ShowBackFromCAWizard passes the operation id to it
 * through ShowWizard.
 */
#include "uWizBackFromCA.h"

#include "frWizBackFromCA.h"

namespace qrt::client {

TWizBackFromCA::TWizBackFromCA(OperOwner owner)
    : TWizWindow(QStringLiteral("TWizBackFromCA"), QStringLiteral("Отмена отгрузки"), QSize(600, 320), std::move(owner))
{
    fWizBackFromCA1 = new TfWizBackFromCA(this);
    TfWizBackFromCA* f = fWizBackFromCA1;
    setFrame(f,
        {[f] { return f->CheckBackFromCA(); }, [f] { return f->CreateBackFromCAOpers(); },
            [f] { return f->createdId(); }, {}});
}

void ShowBackFromCAWizard(OperOwner owner, int operId)
{
    auto* w = new TWizBackFromCA(std::move(owner));
    ShowWizard(w, [w, operId] { w->fWizBackFromCA1->InitBackFromCA(operId); });
}

} // namespace qrt::client
