#pragma once

// Brings a database of an older release up to the current schema; run at every
// start after the connection test. Three probes decide what to do, so that on an
// up-to-date database only the final drops run (and fail silently).
void UpgradeDB();

bool exist_DirezioneContabile();
bool exist_DirezioneContabileInVista();
bool exist_VistaPrestazioni();
