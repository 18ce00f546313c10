#include "combocomuni.h"
