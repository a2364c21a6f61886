#pragma once

// The administration subsystem as the other folders see it: the windows
// others open.

#include "uMeasureSelector.h"
