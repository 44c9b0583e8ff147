#pragma once
// The application object, made on a platform that can start.

#include <QApplication>

#include <memory>
#include <string>

// Makes the application object, which takes Qt's own options (-platform ...) out of argv.
// `commandLineDisplay` holds those that choose the platform or the display, as given. A start that
// names no display (DISPLAY, WAYLAND_DISPLAY, -display) and no platform (QT_QPA_PLATFORM,
// -platform) runs on the offscreen platform, headless. A display or platform that can not start
// ends the program with a message naming what was named and exit code 1; nothing else has started
// by then.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, const std::string& commandLineDisplay);

// The platform the application object starts on, as Qt takes it ("vnc:size=800x600:port=5901"): the
// value of -platform among `commandLineDisplay`, else QT_QPA_PLATFORM; empty when neither names one.
std::string PlatformSpec(const std::string& commandLineDisplay);
