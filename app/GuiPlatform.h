#pragma once
// The application object, made on a platform that can start.

#include <QApplication>

#include <memory>

// Makes the application object, which takes Qt's own options (-platform ...) out of argv. A start
// that names no display (DISPLAY, WAYLAND_DISPLAY) and no platform (QT_QPA_PLATFORM) runs on the
// offscreen platform, headless; -platform still chooses. A display or platform that can not start
// ends the program with a message and exit code 1; nothing else has started by then.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);
