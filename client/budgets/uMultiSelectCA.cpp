/*
 * Sets up the shared two-list picker for counterparties; each call builds a fresh picker, opens it
 * for the business and runs it with the caller's callback.
 */
#include "uMultiSelectCA.h"

namespace qrt::client {

TMultiSelectCA::TMultiSelectCA()
    : TTwoListPicker(QStringLiteral("TMultiSelectCA"), QStringLiteral("Выбор контрагентов"), ObjKind::ContrAgent,
        QStringLiteral("Добавление контрагентов..."))
{
}

bool PickContrAgents(int business, const TTwoListPicker::Callback& callback)
{
    TMultiSelectCA picker;
    picker.open(business);
    return picker.run(callback);
}

} // namespace qrt::client
