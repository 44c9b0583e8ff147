#pragma once
// The panel PC's board library: initialisation, the board handle and register writes on the
// board's bus (the hardware watchdog is a device there). Linux has no such board; the library
// given by CreateBoardLibrary reports none, so g_hBoard stays 0.

#include "basalt_export.h"
#include "wintypes.h"

#include <cstdint>
#include <memory>

using BOARDHANDLE = uint32_t;

// The open board, 0 while none is open. User-interface thread only.
BASALT_EXPORT extern BOARDHANDLE g_hBoard;

class BASALT_EXPORT CBoardLibrary {
public:
    virtual ~CBoardLibrary() = default;
    virtual BOOL Initialize() = 0;                        // ordinal 3
    virtual BOOL InstallDriver(int install) = 0;          // ordinal 40
    virtual BOOL BoardOpen(const char* boardClass, int num, int flags, BOARDHANDLE* handle) = 0;  // 51
    virtual BOOL WriteRegister(BOARDHANDLE board, int bus, int address, int reg, int value) = 0;  // 34
    virtual BOOL GetTemperature(BOARDHANDLE board, int* temperature) = 0;                        // 81
    // The watchdog's state as the board reports it; 0 where the library has none.
    virtual int ReadWatchdog(BOARDHANDLE, int) { return 0; }                                   // 44
    virtual BOOL BoardClose(BOARDHANDLE board) = 0;       // ordinal 9
};

// The board library of this system.
BASALT_EXPORT std::unique_ptr<CBoardLibrary> CreateBoardLibrary();
