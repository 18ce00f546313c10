#include "funzioni_numerazione.h"
