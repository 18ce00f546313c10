#include "costanti.h"
