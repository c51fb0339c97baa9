#pragma once

// Marks the classes and functions that make up the library's interface.
#define TRAVIK_EXPORT __attribute__((visibility("default")))
