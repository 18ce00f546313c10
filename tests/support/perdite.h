#pragma once

// The leak check of a build with AddressSanitizer, and what it leaves out.
//
// A test that ends the program ends it with an exception (the program itself
// ends its process there). When the end comes from inside Qt's event
// dispatch, the exception unwinds Qt's frames, which are built without
// exception cleanup: what they allocated stays behind, and the weak
// reference their QPointer took is never given back, so the reference count
// of the object it tracked outlives the object. Such a test puts the end in
// the scope of a FuoriDalControlloPerdite; the reference counts, allocated
// before, are left out by the suppression in perdite.cpp.

#if defined(__SANITIZE_ADDRESS__)
#define QUARZEL_CONTROLLO_PERDITE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARZEL_CONTROLLO_PERDITE 1
#endif
#endif

#ifdef QUARZEL_CONTROLLO_PERDITE
#include <sanitizer/lsan_interface.h>
using FuoriDalControlloPerdite = __lsan::ScopedDisabler;
#else
struct FuoriDalControlloPerdite
{
    ~FuoriDalControlloPerdite() {} // not trivial: a scope of its own is no unused variable
};
#endif
