#include "display/CScopeBitmap.h"

#include "basalt.h"

namespace {

constexpr const char* kPicture = "Controls\\Display.bmp";

// The picture of the library loaded now; one library instance holds one.
const CScopeBitmap* g_current = nullptr;

}  // namespace

CScopeBitmap::CScopeBitmap() : m_picture(kPicture)
{
    if (m_picture)
        g_current = this;
    else
        TRACE("%s not read: scope displays show their samples\n", kPicture);
}

CScopeBitmap::~CScopeBitmap()
{
    if (g_current == this)
        g_current = nullptr;
}

bool CScopeBitmap::Loaded() { return g_current != nullptr; }
