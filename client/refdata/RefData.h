#pragma once

// The reference data subsystem as the other folders see it: its set-up
// function and the windows and frames others open or embed.

#include "frCaNavigator.h"
#include "frCurProp.h"
#include "frCurSelector.h"
#include "frRepSelector.h"
#include "frWare.h"
#include "frWareCtgTree.h"
#include "uAccDetails.h"
#include "uAccsFrame.h"
#include "uCAGroupSelect.h"
#include "uCANavigatorForm.h"
#include "uCASelector.h"
#include "uCntrAgentProp.h"
#include "uCurProp.h"
#include "uCurSelectorForm.h"
#include "uCurrencyList.h"
#include "uManufactFrame.h"
#include "uObjDetail.h"
#include "uObjListWindows.h"
#include "uReprProp.h"
#include "uUnGroupSelect.h"
#include "uWareCtgProp.h"
#include "uWareCtgSelector.h"
#include "uWareFinder.h"
#include "uWareHouseFrame.h"
#include "uWareList.h"
#include "uWareMemo.h"
#include "uWareProp.h"

namespace qrt::client {

class ClientRegistry;

// Registers the openers of the main window's reference data actions, the
// catalogue's sections and the currency card for the data module's rate menu.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
