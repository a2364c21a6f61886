/*
 * Opens the window through ShowListWindow, restoring its state and remembered business before
 * SetBusiness, which needs the selector's final choice.
 */
#include "uFormalDict.h"

#include "ListWindow.h"
#include "Rights.h"

namespace qrt::client {

void ShowFormalDict()
{
    ShowListWindow<TFormalDict>(
        QStringLiteral("TFormalDict"), QStringLiteral("Формальное распределение"), Right::RefData, [](TFormalDict* f) {
            f->loadState(QStringLiteral("FormalDict"));
            f->chooseRememberedBusiness();
            f->SetBusiness(f->selectedBusiness());
        });
}

} // namespace qrt::client
