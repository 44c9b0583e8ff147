/*
 * Defines the two system-kind flags; both start false.
 */
#include "SystemMode.h"

bool g_bXPEmbedded = false;
bool g_bVista = false;
