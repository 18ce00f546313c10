#pragma once

// SIGTERM (a logout or a shutdown), SIGHUP and SIGINT end the program the way
// "Uscita" does, from its event loop: the statement running when the signal
// came finishes first, and the database files are closed.
void TerminaAiSegnali();
