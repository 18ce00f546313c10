#include "sharedform.h"
