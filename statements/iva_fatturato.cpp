#include "iva_fatturato.h"
