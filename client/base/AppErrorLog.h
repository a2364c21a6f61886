#pragma once

// The application's last-resort error handler and its Error.log.

#include <QString>

#include <exception>

namespace qrt::client {

class ErrorLog {
public:
    static constexpr int kMaxLines = 100;

    // Error.log in the user's state folder unless a test set another path.
    static QString path();
    static void setPath(const QString& path);
    // Full name of the logged-in user, written into every line.
    static void setUserName(const QString& fio);
    static QString userName();

    // Appends one line, keeping the last kMaxLines; false when the file
    // could not be written (nothing is changed then).
    static bool append(const QString& kind, const QString& message);
};

// Stable name of an error's kind for the log line.
QString ErrorKindName(const std::exception& e);
// The text the user sees: the lead-in for lost connections and database
// time-outs, then the message.
QString ErrorDisplayText(const std::exception& e);

// Logs the error and shows it; never throws.
void AppException(const std::exception& e);

} // namespace qrt::client
