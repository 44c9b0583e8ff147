#pragma once
// Every message box of the program goes through this one interface so tests can script the
// answers. Without a handler a Qt message box is shown (printed when there is no application);
// a program without a screen installs a_PrintMessageBox.

#include "basalt_export.h"
#include "wintypes.h"

#include <functional>
#include <string>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_SYSTEMMODAL = 0x1000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// (text, caption, type) -> the button pressed.
using MESSAGEBOXHANDLER = std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// Returns the handler it replaces; an empty handler restores the Qt message box.
BASALT_EXPORT MESSAGEBOXHANDLER a_SetMessageBoxHandler(MESSAGEBOXHANDLER handler);
// Prints caption and text to standard error and answers the box's first button.
BASALT_EXPORT int a_PrintMessageBox(const std::string& text, const std::string& caption, UINT type);
// Texts are bytes in code page 1252.
BASALT_EXPORT int a_MessageBox(const std::string& text, UINT type = MB_OK, const std::string& caption = "Kelo-Net");
