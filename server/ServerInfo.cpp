#include "ServerInfo.h"
