#include "installazione.h"
