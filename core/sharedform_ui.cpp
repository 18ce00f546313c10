#include "sharedform_ui.h"
