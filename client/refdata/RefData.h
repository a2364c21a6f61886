#pragma once

// The reference data subsystem as the other folders see it: its set-up
// function and the windows and frames others open or embed.

#include "frCurProp.h"
#include "frCurSelector.h"
#include "frEForm.h"
#include "frExtData.h"
#include "frNewObj.h"
#include "frObjList.h"
#include "uCurProp.h"
#include "uCurSelectorForm.h"
#include "uCurrencyList.h"
#include "uEForm.h"
#include "uExtData.h"
#include "uExtDataEditor.h"
#include "uExtDataSort.h"
#include "uLookUpSelector.h"
#include "uNewObj.h"
#include "uReLink.h"
#include "uSelectMes.h"
#include "uUnivSelector.h"

namespace qrt::client {

class ClientRegistry;

// Registers the openers of the main window's reference data actions, the
// currency card for the data module's rate menu and the catalogue's lists.
void SetupRefData(ClientRegistry& registry);

} // namespace qrt::client
