/*
 * Runs a callback and turns whatever it throws into a false result; errors other than a silent
 * abort go to the installed handler or, while none is set, to a message box.
 */
#include "ActionGuard.h"

#include "DialogService.h"

#include <QApplication>
#include <QCursor>

namespace qrt::client {

namespace {
ActionGuard::ErrorHandler g_errorHandler;
}

void ActionGuard::setErrorHandler(ErrorHandler handler)
{
    g_errorHandler = std::move(handler);
}

QString ActionGuard::errorText(const std::exception& e)
{
    if (const auto* u = dynamic_cast<const UserError*>(&e))
        return u->text();
    return QString::fromUtf8(e.what());
}

void ActionGuard::reportError(const std::exception& e)
{
    if (g_errorHandler) {
        g_errorHandler(e);
        return;
    }
    DialogService::error(DialogService::applicationCaption(), errorText(e));
}

bool ActionGuard::run(const std::function<void()>& fn)
{
    // Clauses are tried in order, so SilentAbort stands first and never reaches reportError. What
    // does not derive from std::exception is wrapped in a UserError with a general text.
    try {
        fn();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    } catch (...) {
        reportError(UserError(QStringLiteral("Неизвестная ошибка")));
        return false;
    }
}

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    // Repeats the constructor's test, so an override pushed on Qt's cursor stack is popped once.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

} // namespace qrt::client
