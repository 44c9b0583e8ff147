#pragma once
// The board library on a machine without the panel board: every call fails, no board opens.

#include "CBoardLibrary.h"

class BASALT_EXPORT CNoBoardLibrary : public CBoardLibrary {
public:
    BOOL Initialize() override { return FALSE; }
    BOOL InstallDriver(int) override { return FALSE; }
    BOOL BoardOpen(const char*, int, int, BOARDHANDLE* handle) override;
    BOOL WriteRegister(BOARDHANDLE, int, int, int, int) override { return FALSE; }
    BOOL GetTemperature(BOARDHANDLE, int* temperature) override;
    BOOL BoardClose(BOARDHANDLE) override { return FALSE; }
};
