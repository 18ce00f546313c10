#include "dbgrid.h"
