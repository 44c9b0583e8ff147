/*
 * Maps a section's type and order to their display names; any value outside the named range gives
 * an empty string.
 */
#include "display/EQSECTION.h"

const char* EqTypeName(int32_t type)
{
    static const char* const names[] = {"PEQ", "LOSHELV", "HISHELV", "HIPASS", "LOPASS", "ALLPASS"};
    return type >= 0 && type <= EQSECTION::ALLPASS ? names[type] : "";
}

const char* EqSlopeName(int32_t order)
{
    static const char* const names[] = {"0 dB", "6 dB", "12 dB"};
    return order >= 0 && order <= 2 ? names[order] : "";
}
