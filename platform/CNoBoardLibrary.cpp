/*
 * Stands in for the board library. Opening and reading the temperature fail and zero their
 * out-parameters when given, so a caller that ignores the FALSE still reads 0.
 */
#include "CNoBoardLibrary.h"

BOARDHANDLE g_hBoard = 0;

BOOL CNoBoardLibrary::BoardOpen(const char*, int, int, BOARDHANDLE* handle)
{
    if (handle)
        *handle = 0;
    return FALSE;
}

BOOL CNoBoardLibrary::GetTemperature(BOARDHANDLE, int* temperature)
{
    if (temperature)
        *temperature = 0;
    return FALSE;
}

std::unique_ptr<CBoardLibrary> CreateBoardLibrary()
{
    return std::make_unique<CNoBoardLibrary>();
}
