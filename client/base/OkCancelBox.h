#pragma once

// The dialogs' "OK" (default) and "Отмена" buttons: "Отмена" rejects the
// dialog, "OK" runs the dialog's handler under the action guard, or accepts
// when there is none. The caller places the box in its layout.

#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace qrt::client {

struct OkCancelBox {
    QDialogButtonBox* box = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

OkCancelBox MakeOkCancelBox(QDialog* dialog, std::function<void()> onOk = {});

} // namespace qrt::client
