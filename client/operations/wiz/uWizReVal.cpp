/*
 * Puts the revaluation frame into a wizard window that leaves checking, creating and the created
 * id to it; ShowReValWizard has the frame initialised through ShowWizard and returns the window to
 * its caller.
 */
#include "uWizReVal.h"

#include "frWizReVal.h"

namespace qrt::client {

TWizReVal::TWizReVal(QObject* notify)
    : TWizWindow(QStringLiteral("TWizReVal"), QStringLiteral("Переоценка"), QSize(600, 400), OperOwner(notify))
{
    fWizReVal1 = new TfWizReVal(this);
    TfWizReVal* f = fWizReVal1;
    setFrame(f,
        {[f] { return f->CheckReVal(); }, [f] { return f->CreateReValOpers(); }, [f] { return f->createdId(); }, {}});
}

TWizReVal* ShowReValWizard(QObject* notify, const QVariant& warehouse, int goods)
{
    auto* w = new TWizReVal(notify);
    ShowWizard(w, [w, &warehouse, goods] { w->fWizReVal1->InitReVal(warehouse, goods); });
    return w;
}

} // namespace qrt::client
