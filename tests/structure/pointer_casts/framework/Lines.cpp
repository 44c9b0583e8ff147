/*
 * Reads a line value back as the character pointer it holds.
 */
#include "basalt.h"

const char* a_LineText(intptr_t line) { return reinterpret_cast<const char*>(line); }
