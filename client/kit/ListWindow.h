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
    // The open window of this name, the last in the window order; nullptr
    // when none is open.
    static TListWindow* find(const QString& name);
    // Shows the window maximised in the main window's MDI area.
    void showChild();
    // Demands the right (none when 0), then brings the open window of this
    // name forward; true when one was open.
    static bool checkRightAndBringForward(const QString& name, int right);

private:
    QWidget* m_content;
};

// The opener of a list window: demands the right (none when 0), brings the
// open window of this name forward, else shows a new frame maximised in a new
// window and calls load(frame). The name is the window's class name of the
// settings keys.
template <class Frame, class Load>
void ShowListWindow(const QString& name, const QString& caption, int right, Load load)
{
    if (TListWindow::checkRightAndBringForward(name, right))
        return;
    auto* frame = new Frame;
    (new TListWindow(name, caption, frame))->showChild();
    load(frame);
}

} // namespace qrt::client
