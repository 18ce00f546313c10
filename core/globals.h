#pragma once

#include "platform/db/connection.h"

#include <QString>

// Set once during start-up and read by every procedure that touches the database.
extern QString NomeDSN;            // the data source name, always "Quarzel"
extern QString StringaConnessione; // "DSN=" + NomeDSN + ";pwd=" + the password + ";"
extern db::Connection Connessione; // the one connection of the program's own code
