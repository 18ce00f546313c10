#include "documentiassociabili.h"
