#pragma once

// Tests answer a modal dialog in place of a person: the hook gets the
// prepared dialog and returns its result instead of exec().

#include <functional>

namespace qrt::client {

template <class Dialog> class ModalHook {
public:
    // nullptr restores exec().
    static void set(std::function<int(Dialog&)> hook) { slot() = std::move(hook); }
    static int run(Dialog& dialog) { return slot() ? slot()(dialog) : dialog.exec(); }

private:
    static std::function<int(Dialog&)>& slot()
    {
        static std::function<int(Dialog&)> hook;
        return hook;
    }
};

} // namespace qrt::client
