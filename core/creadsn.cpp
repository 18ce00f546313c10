#include "creadsn.h"
