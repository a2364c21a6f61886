#pragma once

// The main window and its MDI area as the windows see them. The shell's main
// window registers itself; without one, child windows open as windows of
// their own and dialogs have no owner.

class QMdiArea;
class QWidget;

namespace qrt::client {

class WindowHost {
public:
    // Registers the main window and its MDI area; both are forgotten when destroyed.
    static void install(QWidget* mainWindow, QMdiArea* mdiArea);

    // The main window, nullptr when none.
    static QWidget* mainWindow();
    // Its MDI area, nullptr when none.
    static QMdiArea* mdiArea();

    // Shows the window maximised in the MDI area (freed when closed), or
    // maximised on its own when there is no main window.
    static void showChild(QWidget* window);
};

} // namespace qrt::client
