/*
 * Puts the list of document organisations into one window: the right and an already open window
 * are checked first, then the list takes its remembered business.
 */
#include "uDocDict.h"

#include "BsnSelector.h"
#include "Rights.h"
#include "frDocOrg.h"

namespace qrt::client {

namespace {

const QString kWindowName = QStringLiteral("TDocDict");

} // namespace

TDocDict::TDocDict()
    : TListWindow(kWindowName, QStringLiteral("Нормативно-справочная информация"), new TfDocOrg)
    , fDocOrg(static_cast<TfDocOrg*>(content()))
{
}

void ShowDocDict()
{
    if (TListWindow::checkRightAndBringForward(kWindowName, Right::Documents))
        return;
    auto* window = new TDocDict;
    TfDocOrg* list = window->fDocOrg;
    list->chooseRememberedBusiness();
    window->showChild();
    // With no business selected the list gets 0, not Null.
    list->SetBusiness(list->selectedBusiness() > 0 ? QVariant(list->selectedBusiness()) : QVariant(0));
}

} // namespace qrt::client
