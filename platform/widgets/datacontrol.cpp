#include "datacontrol.h"
