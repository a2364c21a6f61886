#pragma once

// Messages between windows: custom event types keeping their numbers.

#include <QEvent>
#include <QString>

namespace qrt::client {

enum WindowMessage : int {
    WM_OPERCHANGED = 1037,
    WM_OPERVISAREFUSED = 1038,
    WM_CLEARIDLIST = 1039,
    WM_REFRESHOPER = 1040,
    WM_OPERDELETED = 1041,
    WM_SETSTATUSTEXT = 1050,
    WM_FILTERSAVED = 3380,
};

// A window message with its two parameters; text messages carry a copy of
// the text.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(WindowMessage message, qint64 wParam = 0, qint64 lParam = 0, QString text = {})
        : QEvent(static_cast<QEvent::Type>(message))
        , wParam(wParam)
        , lParam(lParam)
        , text(std::move(text))
    {
    }

    WindowMessage message() const { return static_cast<WindowMessage>(type()); }

    qint64 wParam;
    qint64 lParam;
    QString text;
};

inline bool isWindowMessage(const QEvent* e, WindowMessage m)
{
    return e->type() == static_cast<QEvent::Type>(m);
}

} // namespace qrt::client
