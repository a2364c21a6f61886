/*
 * Opens the window under the reference data right; SetBusiness comes last because it takes the
 * business the restored selector holds.
 */
#include "uFuncDict.h"

#include "ListWindow.h"
#include "Rights.h"

namespace qrt::client {

void ShowFuncDict()
{
    ShowListWindow<TFuncDict>(
        QStringLiteral("TFuncDict"), QStringLiteral("Функциональное распределение"), Right::RefData, [](TFuncDict* f) {
            f->loadState(QStringLiteral("FuncDict"));
            f->chooseRememberedBusiness();
            f->SetBusiness(f->selectedBusiness());
        });
}

} // namespace qrt::client
