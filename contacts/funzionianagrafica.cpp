#include "funzionianagrafica.h"
