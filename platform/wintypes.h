#pragma once
// The few Windows types and message numbers the object protocol is written in.
// A window handle is a widget pointer; a file handle is a stdio FILE*.

#include <cstdint>
#include <cstddef>

class QWidget;
class QMenu;

using UINT = unsigned int;
using BOOL = int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = QWidget*;
using HMENU = QMenu*;
using HANDLE = void*;
using COLORREF = uint32_t;  // 0x00BBGGRR, as stored in files

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;   // exclusive
    int32_t bottom = 0;  // exclusive
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

// Window messages used by the system.
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYUP = 0x0101;  // wParam the virtual-key code
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_DROPFILES = 0x0233;  // lParam DROPFILESINFO*, see a_DropFiles
constexpr UINT WM_APP = 0x8000;
// Virtual-key codes: F1 to F24 follow on from F1.
constexpr UINT VK_F1 = 0x70;

// The object-window protocol.
constexpr UINT WM_APP_REQUEST = WM_APP + 0x00;      // lParam REQUESTITEM*
constexpr UINT WM_APP_LINE = WM_APP + 0x01;         // wParam load code, lParam char* line
constexpr UINT WM_APP_SAVE = WM_APP + 0x02;         // wParam save code, lParam FILE*
constexpr UINT WM_APP_LISTCTRL = WM_APP + 0x03;     // lParam list view
constexpr UINT WM_APP_CHANGED = WM_APP + 0x04;      // lParam HOSTINFO*
constexpr UINT WM_APP_GETHOSTINFO = WM_APP + 0x14;  // returns HOSTINFO*
constexpr UINT WM_APP_FRAMEWORK15 = WM_APP + 0x15;
constexpr UINT WM_APP_CAPTION = WM_APP + 0x16;      // lParam char[64]
constexpr UINT WM_APP_ACTIVELAYER = WM_APP + 0x20;
constexpr UINT WM_APP_KEYWORDLIST = WM_APP + 0x32;
constexpr UINT WM_APP_CONTROLKIND = WM_APP + 0x33;
constexpr UINT WM_APP_DISPLAYNAME = WM_APP + 0x34;  // lParam char buffer (>= 256 bytes)
constexpr UINT WM_APP_OWNPROPDLG = WM_APP + 0x35;
constexpr UINT WM_APP_EXTENDMENU = WM_APP + 0x36;
constexpr UINT WM_APP_RUNMENU = WM_APP + 0x37;

constexpr size_t DISPLAYNAME_SIZE = 256;
constexpr size_t CAPTION_SIZE = 64;

// Window styles kept by the framework for object windows.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CHILD = 0x40000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;

// wParam of WM_COMMAND: control id in the low word, notification code in the high word.
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    return WPARAM(uint16_t(low)) | (WPARAM(uint16_t(high)) << 16);
}

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
