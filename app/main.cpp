// Kelonet: hands over to the application object, which loads the plug-in modules, opens the
// project and serves until the program is stopped.
#include "CPNApp.h"
#include "CLogView.h"
#include "CMessageBox.h"
#include "COutlookBar.h"
#include "CSettingsProfile.h"
#include "CommandLine.h"
#include "DoorSettingsCheck.h"
#include "DoorsCommand.h"
#include "EventExportCommand.h"
#include "GuiPlatform.h"
#include "PopupEdit.h"
#include "SettingsFileCheck.h"
#include "StopSignals.h"
#include "TokensCommand.h"
#include "basalt.h"

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QWidget>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

void ReportModules(const CPNApp& theApp)
{
    std::string names;
    for (int i = 0; CModule* m = a_GetModule(i); ++i)
        names += (i ? ", " : "") + a_GetModuleTitle(m);
    printf("Kelonet: %d module(s) loaded%s%s\n", theApp.GetModuleCount(), names.empty() ? "" : ": ",
           names.c_str());
}

// The hidden option "--screenshot FILE" (for checks of the running program): taken out of the
// arguments; empty when not given.
std::string TakeScreenshotOption(int& argc, char** argv)
{
    std::string file;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            file = argv[++i];
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return file;
}

// The settings file, or its lock file, that would block or hold the start ends the program before
// anything has started.
bool SettingsFileIsUsable(const CommandLine& commandLine)
{
    const std::string file = commandLine.settingsFile.empty() ? CSettingsProfile::GetFile() : commandLine.settingsFile;
    const std::string refused = CheckSettingsFile(file);
    if (!refused.empty())
        fprintf(stderr, "Kelonet: %s\n", refused.c_str());
    return refused.empty();
}

// A door setting that does not read ends the program before any door has opened.
bool DoorSettingsAreUsable(const CommandLine& commandLine)
{
    if (!commandLine.settingsFile.empty())
        CSettingsProfile::SetFile(std::filesystem::absolute(commandLine.settingsFile).lexically_normal().string());
    const std::string refused = CheckDoorSettings();
    if (!refused.empty())
        fprintf(stderr, "Kelonet: %s\n", refused.c_str());
    return refused.empty();
}

// The places of the layer tabs in the frame, for a check of the picture.
void ReportLayerTabs(QWidget& frame)
{
    const auto* tabs = frame.findChild<QTabBar*>(QString::number(32792));
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect tab(tabs->mapTo(&frame, tabs->tabRect(i).topLeft()), tabs->tabRect(i).size());
        printf("Kelonet: layer tab %d,%d,%dx%d %s\n", tab.x(), tab.y(), tab.width(), tab.height(),
               i == tabs->currentIndex() ? "selected" : "other");
    }
}

// The object bar's tab buttons, content area and the current tab's first header in the frame,
// with the button face colour, for a check of the picture.
void ReportObjectBar(QWidget& frame)
{
    COutlookBar* bar = nullptr;
    for (QWidget* child : frame.findChildren<QWidget*>())  // the bar has no meta-object of its own
        if ((bar = dynamic_cast<COutlookBar*>(child)))
            break;
    if (!bar || !bar->isVisible())
        return;
    const auto report = [&](const char* what, const RECT& r) {
        const QPoint at = bar->mapTo(&frame, QPoint(r.left, r.top));
        printf("Kelonet: object bar %s %d,%d,%dx%d\n", what, at.x(), at.y(), r.right - r.left, r.bottom - r.top);
    };
    for (const CObjectBarTab& tab : bar->GetModel().GetTabs())
        report("tab", tab.rect);
    report("content", bar->GetContentRect());
    if (const CObjectBarTab* current = bar->GetModel().GetCurrentTab())
        for (const CObjectBarGroup& group : current->groups)
            if (!group.name.empty()) {
                report("header", group.GetHeaderRect());
                break;
            }
    printf("Kelonet: object bar face %06x\n", bar->palette().color(QPalette::Button).rgb() & 0xFFFFFFu);
}

// The log pane's lines, for a check of what the start reported there.
void ReportLogPane(QWidget& frame)
{
    for (QPlainTextEdit* pane : frame.findChildren<QPlainTextEdit*>())
        if (dynamic_cast<CLogView*>(pane))
            for (const QString& line : pane->toPlainText().split('\n', Qt::SkipEmptyParts))
                printf("Kelonet: log pane %s\n", line.toLocal8Bit().constData());
}

// Once the first update has been painted: the frame into `file`, its view's place printed, quit.
void ScheduleScreenshot(CPNApp& theApp, const std::string& file)
{
    QTimer::singleShot(1000, [&theApp, file] {
        QWidget* frame = theApp.GetMainWindow();
        int rc = 1;
        if (frame) {
            QWidget* view = theApp.GetViewArea();
            const QPoint at = view ? view->mapTo(frame, QPoint(0, 0)) : QPoint();
            if (frame->grab().save(QString::fromStdString(file))) {
                printf("Kelonet: screenshot %s view %d,%d,%dx%d\n", file.c_str(), at.x(), at.y(),
                       view ? view->width() : 0, view ? view->height() : 0);
                ReportLayerTabs(*frame);
                ReportObjectBar(*frame);
                ReportLogPane(*frame);
                rc = 0;
            }
        }
        if (rc)
            fprintf(stderr, "Kelonet: screenshot %s failed\n", file.c_str());
        fflush(stdout);
        QCoreApplication::exit(rc);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string screenshot = TakeScreenshotOption(argc, argv);
    // The command line is judged, and --help and --version answered, before any display is tried.
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.error.empty()) {
        fprintf(stderr, "Kelonet: %s\n%s\n", commandLine.error.c_str(), CommandLineUsage());
        return 2;
    }
    if (!commandLine.answer.empty()) {
        fputs(commandLine.answer.c_str(), stdout);
        return 0;
    }
    if (commandLine.exportEvents)
        return RunEventExport(commandLine);
    if (commandLine.tokenAction != TokenAction::None)
        return RunTokenCommand(commandLine);
    if (!SettingsFileIsUsable(commandLine) || !DoorSettingsAreUsable(commandLine))
        return 2;
    if (commandLine.doors)
        return RunDoors(commandLine);
    const std::unique_ptr<QApplication> app = MakeApplication(argc, argv, commandLine.display);
    a_SetUiThread();

    int rc = 1;
    {
        CPNApp theApp;
        if (theApp.IsHeadless()) {
            // Nobody can answer a dialog: message boxes print their text, popup edits cancel;
            // nobody sees the log pane: its lines go to the standard error (the journal).
            a_SetMessageBoxHandler(a_PrintMessageBox);
            a_SetPopupEditHandler(a_CancelPopupEdit);
            a_SetEditTraceToStderr(true);
        }
        const StopSignals stopSignals([&theApp] { theApp.StopOnSignal(); });
        if (theApp.InitInstance(commandLine)) {
            ReportModules(theApp);
            theApp.ReportServices();
            theApp.ReportReady();
            if (theApp.IsHeadless())
                printf("Kelonet: running headless (no display); stop with Ctrl+C or SIGTERM\n");
            fflush(stdout);
            if (!screenshot.empty())
                ScheduleScreenshot(theApp, screenshot);
            rc = theApp.Run();
        }
        theApp.ExitInstance();
    }
    printf("Kelonet: stopped\n");
    return rc;
}
