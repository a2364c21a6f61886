#include "uFltList.h"

#include "ListWindow.h"
#include "frFltList.h"
#include "uDM.h"

namespace qrt::client {

void ShowFltList(const FilterValuePicker& picker)
{
    ShowListWindow<TfFltList>(QStringLiteral("TFltList"), QStringLiteral("Фильтры"), 0, [&picker](TfFltList* frame) {
        frame->SetConnection(DM().rsFlt(), DM().id_User, {});
        Q_UNUSED(picker);
    });
}

} // namespace qrt::client
