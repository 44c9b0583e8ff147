#pragma once
// The scope display's picture "Controls\Display.bmp", read once while the library is loaded and
// given back when it is unloaded. Whether it could be read decides what every scope paints: the
// EQ curve with it, the sample trace without it.

#include "CSharedBitmap.h"

class CScopeBitmap {
public:
    CScopeBitmap();
    ~CScopeBitmap();
    CScopeBitmap(const CScopeBitmap&) = delete;
    CScopeBitmap& operator=(const CScopeBitmap&) = delete;

    // Whether the library's picture was read when it was loaded.
    static bool Loaded();

private:
    CSharedBitmap m_picture;
};
