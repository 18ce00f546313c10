#include "funzioni_finestre.h"
