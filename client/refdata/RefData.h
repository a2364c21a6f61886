#pragma once

// The reference data subsystem as the other folders see it: its set-up
// function and the windows and frames others open or embed.

#include "frCurProp.h"
#include "frCurSelector.h"
#include "frWare.h"
#include "frWareCtgTree.h"
#include "uCurProp.h"
#include "uCurSelectorForm.h"
#include "uCurrencyList.h"
#include "uWareCtgProp.h"
#include "uWareCtgSelector.h"
#include "uWareFinder.h"
#include "uWareList.h"
#include "uWareMemo.h"
#include "uWareProp.h"

namespace qrt::client {

class ClientRegistry;

// Registers the openers of the main window's reference data actions and
// the currency card for the data module's rate menu.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
