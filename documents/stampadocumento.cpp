#include "stampadocumento.h"
