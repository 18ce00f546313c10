#include "configura.h"
