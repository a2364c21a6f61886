#pragma once

// The universal filter editor's opener.

#include "FilterValuePicker.h"

#include <QVariant>

class QObject;

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

// Opens a new filter editor on the filter server connection: loads the model
// (1: operations) and the filter (-1: a new one) and shows the window without
// waiting. copy: the loaded filter is saved as a new one. notify (may be
// nullptr) receives WM_FILTERSAVED (filter id, 0) after every save. A
// failure frees the window and throws UserError with its message.
void ShowUFForm(RpcConnection& connection, int modelId, const QVariant& userId, QObject* notify, int filterId,
    const FilterValuePicker& picker, bool copy = false);

} // namespace qrt::client
