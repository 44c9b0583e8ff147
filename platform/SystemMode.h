#pragma once
// What kind of system the program runs on, set once at start-up: the embedded panel (given by a
// start option) and the newer desktop system of the original platform (never, here).

#include "basalt_export.h"

BASALT_EXPORT extern bool g_bXPEmbedded;
BASALT_EXPORT extern bool g_bVista;
