#pragma once

// The client's assembly: what main() sets up before the data module exists.

namespace qrt::client {

// Installs the login, settings and splash dialogs the session shows.
void InstallSessionDialogs();

// Registers every subsystem's windows in order and installs the session's dialogs.
void SetupShell();

} // namespace qrt::client
