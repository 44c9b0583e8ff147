// Kelonet: loads the plug-in modules, builds the document's root object and serves until stopped.
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "CommandLine.h"
#include "basalt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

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

void LoadModules()
{
    int count = 0;
    for (const char* folder : {"Controls", "Devices", "Interfaces"})
        count += a_LoadLibrarys(folder);
    std::string names;
    for (int i = 0; CModule* m = a_GetModule(i); ++i)
        names += (i ? ", " : "") + a_GetModuleTitle(m);
    printf("Kelonet: %d module(s) loaded%s%s\n", count, count ? ": " : "", names.c_str());
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine cl = ParseCommandLine(argc, argv);
    if (!cl.error.empty()) {
        fprintf(stderr, "Kelonet: %s\nusage: Kelonet [--program-folder DIR] [--embedded] [project]\n",
                cl.error.c_str());
        return 2;
    }
    QApplication app(argc, argv);
    a_SetUiThread();
    if (!cl.programFolder.empty())
        a_SetProgramFolder(cl.programFolder);
    InstallStopSignals(app);
    LoadModules();

    int rc = 0;
    {
        auto root = std::make_unique<CDocumentHost>();
        CRootWindow window(root.get());
        a_InitializeHostinfo(&window, root.get(), nullptr);
        if (!cl.projectFile.empty() && !a_LoadFile(root.get(), nullptr, cl.projectFile.c_str()))
            fprintf(stderr, "Kelonet: Can't open \"%s\"\n", cl.projectFile.c_str());
        if (QGuiApplication::platformName() == "offscreen")
            printf("Kelonet: running headless (no display); stop with Ctrl+C or SIGTERM\n");
        else
            window.show();
        fflush(stdout);
        rc = app.exec();
        root->DestroyObjects();
    }
    a_CleanUp();
    printf("Kelonet: stopped\n");
    return rc;
}
