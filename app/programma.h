#pragma once

// The whole program: its application object, its settings and windows, the
// start-up window, then the event loop until one of its ways out ends it.
// The executable's entry point is this alone; the start-up benchmark runs it
// too, so that it times the program's own start.
int EseguiProgramma(int &argc, char **argv);
