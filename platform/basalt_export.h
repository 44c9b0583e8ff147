#pragma once

#if defined(BASALT_BUILD)
#define BASALT_EXPORT __attribute__((visibility("default")))
#else
#define BASALT_EXPORT __attribute__((visibility("default")))
#endif

// Plug-in entry points are exported by name with C linkage.
#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
