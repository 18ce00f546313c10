#include "apridatabase.h"
