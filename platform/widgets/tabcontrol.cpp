#include "tabcontrol.h"
