#include "funzioni.h"
