// Linked into every test program: the sanitizers' defaults of a build with
// them (see perdite.h for the suppression).
#include "tests/support/perdite.h"

#ifdef QUARZEL_CONTROLLO_PERDITE
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}
#endif
