#include "toolbar.h"
