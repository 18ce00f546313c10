#include "creadsn_dialog.h"
