#pragma once

#include <QString>

// Three values of the installation that have no key in the settings file. They
// live in "installazione.ini" in the program's folder, section [Installazione],
// keys PasswordDatabase, IndirizzoForum and IndirizzoWeb; a missing file or an
// empty key gives the built-in default. The program only reads that file.

// The database password. Never logged, shown or put in an error report.
QString PasswordDatabase();
// The support forum address, printed at the end of the error report.
QString IndirizzoForum();
// The product's web address, shown in the main window's caption.
QString IndirizzoWeb();

// The installation file's full path.
QString FileImpostazioniInstallazione();

// Hands the forum address to the error report; start-up calls it first of all.
void ApplicaImpostazioniInstallazione();
