/*
 * Answers with the address of the version text; the host info and number go unused.
 */
#include "HOSTINFO.h"

LRESULT VersionText(HOSTINFO*, intptr_t) { return reinterpret_cast<LRESULT>("1.0"); }
