#include "comuni.h"
