#pragma once

// Runs the handlers of actions, timers and dialogs so that no exception leaves
// a Qt slot: the silent abort ends the action quietly, every other error goes
// to the application's error handler.

#include "UserError.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace qrt::client {

class ActionGuard {
public:
    // Receives every error but the silent abort; the default shows it in a box.
    using ErrorHandler = std::function<void(const std::exception&)>;
    static void setErrorHandler(ErrorHandler handler);
    static void reportError(const std::exception& e);

    // Runs fn; returns false when it ended with an error or a silent abort.
    static bool run(const std::function<void()>& fn);

    // The text of an error as the user sees it.
    static QString errorText(const std::exception& e);
};

// Shows the wait cursor until the end of the scope, whatever happens; nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace qrt::client
