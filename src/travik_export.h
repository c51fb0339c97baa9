#pragma once

// Marks the classes and functions that make up the library's interface.
#if defined(TRAVIK_BUILDING_LIBRARY)
#define TRAVIK_EXPORT __attribute__((visibility("default")))
#else
#define TRAVIK_EXPORT __attribute__((visibility("default")))
#endif
