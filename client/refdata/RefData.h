#pragma once

// The reference data subsystem as the other folders see it: its set-up
// function and the windows and frames others open or embed.

#include "frCaNavigator.h"
#include "frCurProp.h"
#include "frCurSelector.h"
#include "frRepSelector.h"
#include "uCAGroupSelect.h"
#include "uCANavigatorForm.h"
#include "uCASelector.h"
#include "uCntrAgentProp.h"
#include "uCurProp.h"
#include "uCurSelectorForm.h"
#include "uCurrencyList.h"
#include "uReprProp.h"

namespace qrt::client {

class ClientRegistry;

// Registers the openers of the main window's reference data actions and
// the currency card for the data module's rate menu.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
