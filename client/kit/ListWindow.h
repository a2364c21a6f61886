#pragma once

// The window that hosts a list frame (or another window's content): a
// maximised child of the main window's MDI area (a window of its own when
// there is no main window), open at most once under its name and freed when
// closed.

#include <QWidget>

namespace qrt::client {

class TListFrame;

class TListWindow : public QWidget {
    Q_OBJECT

public:
    // name: the window's class name of the settings keys ("TCurrencyList").
    TListWindow(const QString& name, const QString& caption, QWidget* content);

    // The hosted list frame; nullptr when the content is not one.
    TListFrame* frame() const;
    QWidget* content() const { return m_content; }

    // The open window of this name, maximised and brought to the front;
    // nullptr when none is open.
    static TListWindow* bringForward(const QString& name);
    // Shows the window maximised in the main window's MDI area.
    void showChild();

private:
    QWidget* m_content;
};

} // namespace qrt::client
