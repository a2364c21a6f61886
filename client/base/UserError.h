#pragma once

// The errors an action raises for the user: one with its Russian text, and
// the silent abort of an action that has already told the user why it stops.

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace qrt::client {

// Ends an action that has already told the user why it stops.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

// An error with a Russian text for the user.
class UserError : public std::exception {
public:
    explicit UserError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {
    }
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace qrt::client
