// Kelonet: hands over to the application object, which loads the plug-in modules, opens the
// project and serves until the program is stopped.
#include "CPNApp.h"
#include "CommandLine.h"
#include "basalt.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

void RequestStop(int) { g_stopRequested = 1; }

// Stops the event loop cleanly on SIGINT / SIGTERM (headless runs are stopped this way).
void InstallStopSignals(QApplication& app)
{
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [&app] {
        if (g_stopRequested)
            app.quit();
    });
    poll->start(100);
}

void ReportModules(const CPNApp& theApp)
{
    std::string names;
    for (int i = 0; CModule* m = a_GetModule(i); ++i)
        names += (i ? ", " : "") + a_GetModuleTitle(m);
    printf("Kelonet: %d module(s) loaded%s%s\n", theApp.GetModuleCount(), names.empty() ? "" : ": ",
           names.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.error.empty()) {
        fprintf(stderr, "Kelonet: %s\n%s\n", commandLine.error.c_str(), CommandLineUsage());
        return 2;
    }
    QApplication app(argc, argv);
    a_SetUiThread();
    InstallStopSignals(app);

    int rc = 1;
    {
        CPNApp theApp;
        if (theApp.InitInstance(commandLine)) {
            ReportModules(theApp);
            if (theApp.IsHeadless())
                printf("Kelonet: running headless (no display); stop with Ctrl+C or SIGTERM\n");
            fflush(stdout);
            rc = theApp.Run();
        }
        theApp.ExitInstance();
    }
    printf("Kelonet: stopped\n");
    return rc;
}
