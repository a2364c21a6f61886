#pragma once

// The dialogs the session shows while it starts and logs in. They belong to
// the shell, which installs them; the session only calls them.

#include "ClientConfig.h"

#include <QString>

#include <functional>
#include <memory>

namespace qrt::client {

// One login dialog, kept open across the attempts of one login loop.
class LoginPrompt {
public:
    virtual ~LoginPrompt() = default;
    // Shows the dialog modally; true when confirmed.
    virtual bool execute() = 0;
    virtual QString userName() const = 0;
    virtual QString password() const = 0;
    // Empties the password field.
    virtual void forgetPassword() = 0;
};

struct SessionDialogs {
    // The login dialog preset with the last user; settingsRequested runs when
    // the user asks for the connection settings from it.
    std::function<std::unique_ptr<LoginPrompt>(const QString& lastUser, std::function<void()> settingsRequested)> login;
    // The settings dialog (connection mode: server only); on OK it writes the
    // server address and the switches back and returns true.
    std::function<bool(AppServerConfig& config, OptionSwitches& switches, bool connectionMode)> settings;
    // The splash while connecting: shown once, hidden after the delay.
    std::function<void()> showSplash;
    std::function<void(int delayMs)> hideSplash;
};

// The installed dialogs of the process; empty until the shell installs them.
SessionDialogs& InstalledSessionDialogs();

} // namespace qrt::client
