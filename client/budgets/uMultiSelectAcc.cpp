/*
 * Lets the user pick accounts of a business by setting up the general two-list picker for accounts
 * and running it with the caller's callback.
 */
#include "uMultiSelectAcc.h"

namespace qrt::client {

TMultiSelectAcc::TMultiSelectAcc()
    : TTwoListPicker(QStringLiteral("TMultiSelectAcc"), QStringLiteral("Выбор счетов"), ObjKind::Account,
        QStringLiteral("Добавление счетов..."))
{
}

bool PickAccounts(int business, const TTwoListPicker::Callback& callback)
{
    TMultiSelectAcc picker;
    picker.open(business);
    return picker.run(callback);
}

} // namespace qrt::client
