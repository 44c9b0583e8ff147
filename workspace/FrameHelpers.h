#pragma once
// Small pieces of the main window: the two tool bars and the tray icon.

#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

class QIcon;
class QImage;
class QSystemTrayIcon;
class QToolBar;
class QWidget;

// Runs a command of a button or menu item by its id.
using COMMANDSINK = std::function<void(UINT id)>;
// (icon id, mouse message WM_LBUTTONDOWN / WM_RBUTTONDOWN) from the tray icon.
using TRAYNOTIFY = std::function<void(UINT id, UINT mouseMessage)>;

// Fill the file tool bar (New, Open, Reload, Save, Print, About) and the online/offline tool
// bar; each button's QAction carries its command id as data.
void CreateToolBar1(QToolBar& bar, const COMMANDSINK& sink);
void CreateToolBar2(QToolBar& bar, const COMMANDSINK& sink);

// Image `index` of a strip of `width`-wide images, magenta cut away.
QImage ImageFromStrip(const QImage& strip, int index, int width);

// The tray icon with the tip "Kelo", or null where the desktop has no tray.
std::unique_ptr<QSystemTrayIcon> AddTrayIcon(QWidget* window, UINT id, TRAYNOTIFY notify);
BOOL RemoveTrayIcon(std::unique_ptr<QSystemTrayIcon>& icon);
