#pragma once
// Memory about to be written whole, made present with one call: where every first touch of a page
// traps (a virtual machine can spend tens of microseconds on one), a freshly reserved list of
// thousands of entries costs hundreds of traps otherwise.

#include <cstddef>

// Makes the pages of [data, data + size) present and writable; a no-op for small ranges and where
// the system cannot.
void PrefaultForWrite(void* data, size_t size);
