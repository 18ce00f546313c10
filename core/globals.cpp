/*
 * Holds the single definitions of the database globals declared extern.
 */
#include "globals.h"

QString NomeDSN;
QString StringaConnessione;
db::Connection Connessione;
