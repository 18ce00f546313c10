#include "scadenzario.h"
