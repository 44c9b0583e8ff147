#pragma once
// How the module asks a matrix device for the keywords that wall-panel controls may use:
// WM_APP_PANELKEYWORDS to the device's window with wParam PANELKEYWORDS_TYPE and lParam 0; the
// answer is a null-ended array of keyword texts, valid until the device is asked again, or 0
// when the window offers none.

#include "wintypes.h"

constexpr UINT WM_APP_PANELKEYWORDS = WM_APP + 0x3A;
constexpr WPARAM PANELKEYWORDS_TYPE = 11;
// The window class of the matrix devices.
constexpr const char* VEXO_DEVICE_CLASS = "Z4700";
