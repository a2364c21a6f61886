/*
 * Catches exceptions that leave event handlers, since Qt does not support them passing through its
 * event loop; the event then counts as not handled.
 */
#include "GuardedApplication.h"

#include "ActionGuard.h"

namespace qrt::client {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    return deliverGuarded(receiver, event);
}

bool GuardedApplication::deliverGuarded(QObject* receiver, QEvent* event)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    try {
        // The qualified call skips the virtual override; a plain notify would come back here
        // without end.
        return app->QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        ActionGuard::reportError(e);
    } catch (...) {
        ActionGuard::reportError(UserError(QStringLiteral("Неизвестная ошибка")));
    }
    return false;
}

} // namespace qrt::client
