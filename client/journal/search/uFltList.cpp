/*
 * Connects the filter list window to the filter editor through a callback.
 */
#include "uFltList.h"

#include "ListWindow.h"
#include "frFltList.h"
#include "uDM.h"
#include "uUFForm.h"

namespace qrt::client {

void ShowFltList(const FilterValuePicker& picker)
{
    ShowListWindow<TfFltList>(QStringLiteral("TFltList"), QStringLiteral("Фильтры"), 0, [&picker](TfFltList* frame) {
        // The inner callback holds its own copy of the picker, so it doesn't depend on the
        // caller's reference.
        frame->SetConnection(DM().rsFlt(), DM().id_User, [picker](int id, bool copy, QObject* notify) {
            ShowUFForm(DM().rsFlt(), 1, DM().id_User, notify, id, picker, copy);
        });
    });
}

} // namespace qrt::client
