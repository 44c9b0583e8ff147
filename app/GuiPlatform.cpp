#include "GuiPlatform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What names the place of the user interface; with none of them set the start is headless.
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

const char* ValueOf(const char* variable)
{
    const char* value = getenv(variable);
    return value && *value ? value : nullptr;
}

// "DISPLAY=:99 QT_QPA_PLATFORM=xcb"; "-platform" when only the command line named one.
std::string NamedDisplay()
{
    std::string named;
    for (const char* variable : kDisplayVariables)
        if (const char* value = ValueOf(variable))
            named += (named.empty() ? "" : " ") + std::string(variable) + "=" + value;
    return named.empty() ? "-platform" : named;
}

QtMessageHandler g_previousHandler = nullptr;

// While the application object is made, Qt's one fatal message is that its platform can not
// start (the display is not reached, or no plug-in fits); Qt would abort after it. The program
// says so in its own words and ends with exit code 1 instead. Other messages pass on.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, text);
        return;
    }
    fprintf(stderr,
            "Kelonet: the user interface can not start: the display named (%s) can not be reached; without "
            "DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM Kelonet runs headless\n",
            NamedDisplay().c_str());
    fflush(stderr);
    _exit(1);  // the half-made application object must not be cleaned up
}

}  // namespace

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv)
{
    bool named = false;
    for (const char* variable : kDisplayVariables)
        named = named || ValueOf(variable);
    if (!named)
        qputenv("QT_QPA_PLATFORM", "offscreen");  // -platform on the command line still comes first
    g_previousHandler = qInstallMessageHandler(OnStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    return app;
}
