#pragma once

// The reference data subsystem as the other folders see it: its set-up
// function and the windows and frames others open or embed.

#include "frCaNavigator.h"
#include "frCurProp.h"
#include "frCurSelector.h"
#include "frEForm.h"
#include "frExtData.h"
#include "frNewObj.h"
#include "frObjList.h"
#include "frRepSelector.h"
#include "frWare.h"
#include "frWareCtgTree.h"
#include "uAccDetails.h"
#include "uAccsFrame.h"
#include "uCAGroupSelect.h"
#include "uCASelector.h"
#include "uCntrAgentProp.h"
#include "uCurProp.h"
#include "uCurSelectorForm.h"
#include "uCurrencyList.h"
#include "uEForm.h"
#include "uExtData.h"
#include "uExtDataEditor.h"
#include "uExtDataSort.h"
#include "uLookUpSelector.h"
#include "uManufactFrame.h"
#include "uNewObj.h"
#include "uObjDetail.h"
#include "uObjListWindows.h"
#include "uReLink.h"
#include "uReprProp.h"
#include "uSelectMes.h"
#include "uUnGroupSelect.h"
#include "uUnivSelector.h"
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
// currency card for the data module's rate menu and the catalogue's lists.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
