/*
 * Holds the process-wide set of session dialogs, empty until filled.
 */
#include "SessionDialogs.h"

namespace qrt::client {

SessionDialogs& InstalledSessionDialogs()
{
    static SessionDialogs dialogs;
    return dialogs;
}

} // namespace qrt::client
