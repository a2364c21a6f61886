/*
 * Builds the accrual window on its frame; on opening, saved state and the remembered business come
 * first, so SetBusiness gets the choice the selector really holds.
 */
#include "uAPNList.h"

#include "ListWindow.h"

#include <QAction>

namespace qrt::client {

TAPNList::TAPNList()
    : TfAPNList(nullptr, true)
{
    aAccrueAll->setText(QStringLiteral("Начислить по времени"));
}

void ShowAPNList()
{
    ShowListWindow<TAPNList>(QStringLiteral("TAPNList"), QStringLiteral("Начисление процентов"), 0, [](TAPNList* f) {
        f->loadState(QStringLiteral("APNList"));
        f->chooseRememberedBusiness();
        f->SetBusiness(f->selectedBusiness());
    });
}

} // namespace qrt::client
