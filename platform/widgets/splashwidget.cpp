#include "splashwidget.h"
