#include "GuiPlatform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// The variables that name the place of the user interface, as -platform and -display do on the
// command line; with none of them set the start is headless.
constexpr const char* kDisplayVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

const char* ValueOf(const char* variable)
{
    const char* value = getenv(variable);
    return value && *value ? value : nullptr;
}

// What the user named as the place of the user interface: "DISPLAY=:99 -platform xcb"; empty
// when nothing was named.
std::string NamedDisplay(const std::string& commandLineDisplay)
{
    std::string named;
    for (const char* variable : kDisplayVariables)
        if (const char* value = ValueOf(variable))
            named += (named.empty() ? "" : " ") + std::string(variable) + "=" + value;
    if (!commandLineDisplay.empty())
        named += (named.empty() ? "" : " ") + commandLineDisplay;
    return named;
}

std::string g_namedDisplay;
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
    if (g_namedDisplay.empty())
        fprintf(stderr, "Kelonet: the user interface can not start: the offscreen platform of a headless start "
                        "can not be loaded\n");
    else
        fprintf(stderr,
                "Kelonet: the user interface can not start: the display named (%s) can not be reached; without "
                "DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, -platform and -display Kelonet runs headless\n",
                g_namedDisplay.c_str());
    fflush(stderr);
    _exit(1);  // the half-made application object must not be cleaned up
}

}  // namespace

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, const std::string& commandLineDisplay)
{
    g_namedDisplay = NamedDisplay(commandLineDisplay);
    if (g_namedDisplay.empty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(OnStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    return app;
}

std::string PlatformSpec(const std::string& commandLineDisplay)
{
    // Qt's options as given, each with its value after a blank: "-platform vnc -display :1".
    std::istringstream words(commandLineDisplay);
    std::string platform;
    for (std::string word; words >> word;)
        if (word == "-platform" || word == "--platform")
            words >> platform;
    if (platform.empty())
        if (const char* value = ValueOf("QT_QPA_PLATFORM"))
            platform = value;
    return platform;
}
