/*
 * Opens the single catalogue window, or brings the open one forward and moves it to the object.
 */
#include "uEForm.h"

#include "frEForm.h"

#include "ListWindow.h"
#include "QrtValue.h"

namespace qrt::client {

void ShowEForm(const TSelectedObj& obj, const QVariant& business, ObjKinds kinds)
{
    Q_UNUSED(kinds);
    const QString name = QStringLiteral("TEForm");
    if (TListWindow* open = TListWindow::bringForward(name)) {
        // The cast relies on a window named TEForm holding a TfEForm, as created below.
        if (!isNullish(obj.ObjID))
            static_cast<TfEForm*>(open->content())->positionOn(obj);
        return;
    }
    auto* frame = new TfEForm;
    auto* window = new TListWindow(name, QStringLiteral("Объекты системы"), frame);
    window->showChild();
    frame->InitInBsn(obj, business, kCatalogueKinds);
}

} // namespace qrt::client
