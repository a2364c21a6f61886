#pragma once

// The window "Пустая" of an empty operation: the empty-operation frame
// inside the shared editor window.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperEmpty;

class TOperEmpty : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperEmpty();

    TfOperEmpty* fOperEmpty1;

private:
    explicit TOperEmpty(TfOperEmpty* frame);
};

} // namespace qrt::client
