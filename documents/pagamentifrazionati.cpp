#include "pagamentifrazionati.h"
