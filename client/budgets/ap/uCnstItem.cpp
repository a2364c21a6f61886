/*
 * Sets up the constants window in a fixed order: saved state, remembered business, then
 * SetBusiness() with that choice.
 */
#include "uCnstItem.h"

#include "ListWindow.h"

namespace qrt::client {

void ShowCnstItem()
{
    ShowListWindow<TCnstItem>(QStringLiteral("TCnstItem"), QStringLiteral("Параметры"), 0, [](TCnstItem* frame) {
        frame->loadState(QStringLiteral("CnstItem"));
        frame->chooseRememberedBusiness();
        frame->SetBusiness(frame->selectedBusiness());
    });
}

} // namespace qrt::client
