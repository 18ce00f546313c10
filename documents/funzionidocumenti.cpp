#include "funzionidocumenti.h"
