#include "anagrafica.h"
