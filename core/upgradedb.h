#pragma once

// Brings a database of an older release up to the current schema; run at every
// start after the connection test. Three probes decide what to do, so that on an
// up-to-date database only the final drops run (and fail silently). Then every
// view of the program that is missing, cannot be read or differs from the
// program's own text is made again; what still fails is reported once. Nothing
// is written into a read-only database or into a file that holds none of the
// program's tables.
void UpgradeDB();

bool exist_DirezioneContabile();
bool exist_DirezioneContabileInVista();
bool exist_VistaPrestazioni();

// Whether the open database holds any of the program's six tables; a file
// without them is another program's.
bool exist_TabelleDelProgramma();
