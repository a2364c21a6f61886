#pragma once

// The client's application object: an exception thrown in any event handler
// is shown through the application's error handler and the event loop goes
// on, so the open windows and what was typed into them stay.

#include <QApplication>

namespace qrt::client {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers the event through the running application's notify and shows
    // what it throws: the guard itself, for any application object.
    static bool deliverGuarded(QObject* receiver, QEvent* event);
};

} // namespace qrt::client
