#include "prodottiservizi.h"
