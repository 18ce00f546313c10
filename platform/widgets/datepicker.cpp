#include "datepicker.h"
