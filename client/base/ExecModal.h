#pragma once

// Runs a modal dialog; tests answer it instead of a person by setting the
// hook of its class, which receives the prepared dialog and returns the
// result in place of exec().

#include <functional>

namespace qrt::client {

template <class Dialog> struct ExecHook {
    static inline std::function<int(Dialog&)> hook;
};

template <class Dialog> int ExecModal(Dialog& dialog)
{
    return ExecHook<Dialog>::hook ? ExecHook<Dialog>::hook(dialog) : dialog.exec();
}

} // namespace qrt::client
