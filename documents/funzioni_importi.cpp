#include "funzioni_importi.h"
