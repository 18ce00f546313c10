#include "documenti.h"
