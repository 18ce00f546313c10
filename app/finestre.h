#pragma once

// Names the working window behind each tool of the main window. A tool whose
// window is not named here does nothing.
void RegistraFinestre();
