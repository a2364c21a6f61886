/*
 * Hosts the frame for undoing a goods receipt in a wizard window: the window forwards its check,
 * create and created-id callbacks to the frame, which ShowBackToCAWizard initialises with the
 * operation id through ShowWizard.
 */
#include "uWizBackToCA.h"

#include "frWizBackToCA.h"

namespace qrt::client {

TWizBackToCA::TWizBackToCA(OperOwner owner)
    : TWizWindow(
        QStringLiteral("TWizBackToCA"), QStringLiteral("Отмена прихода товара"), QSize(600, 400), std::move(owner))
{
    fWizBackToCA1 = new TfWizBackToCA(this);
    TfWizBackToCA* f = fWizBackToCA1;
    setFrame(f,
        {[f] { return f->CheckBackToCA(); }, [f] { return f->CreateBackToCAOpers(); }, [f] { return f->createdId(); },
            {}});
}

void ShowBackToCAWizard(OperOwner owner, int operId)
{
    auto* w = new TWizBackToCA(std::move(owner));
    ShowWizard(w, [w, operId] { w->fWizBackToCA1->InitBackToCA(operId); });
}

} // namespace qrt::client
