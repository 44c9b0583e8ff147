// Figures of the document: open and save times and peak memory for a project of 10,000 objects
// (as plain text and as an archive), the first open and the emptying of 5,000 to 40,000 objects,
// each in a fresh process, beside their bound, and the cost of one idle tick of an empty project.
//
// Run without arguments. It starts itself again for every size: "--project N" opens and empties
// a project of N objects, "--bound N" does the bare work of the same (a widget per object; a new
// or departing object is announced only to the objects that listen, and these objects do not).
#include "BenchSupport.h"
#include "CMessageBox.h"
#include "NullDocumentFrame.h"
#include "CPNDoc.h"
#include "CRootWindow.h"
#include "CSettingsProfile.h"
#include "basalt.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int OBJECTS = 10000;

// A page object that writes its own definition and value, as real controls do.
class BenchObject : public HOSTINFO {
public:
    long OnLoad(UINT, long line) override
    {
        std::string keyword;
        const char* text = reinterpret_cast<const char*>(line);
        if (!a_GetKeyword(text, keyword))
            return 0;
        if (keyword == "layer") {
            std::string value;
            a_GetParameter(text, value);
            put_list_based_char(value.c_str(), &m_dwLayers, 32, 0, 'u');
        } else {
            a_GetParameter(text, m_value);
        }
        return 1;
    }
    long OnSave(UINT code, long file) override
    {
        if (code != 0)
            return 0;
        HANDLE handle = reinterpret_cast<HANDLE>(file);
        a_WriteText(handle, std::string("control=0x00000000 BENCHOBJ \"") + GetName() + "\" 0x50000000 " +
                                a_GetRectString(m_rcPosition) + "\r\n");
        a_WriteText(handle, std::string(GetName()) + "*value=" + m_value + "\r\n");
        return 1;
    }
    std::string m_value;
};

class BenchWindow : public QWidget, public CObjectWindow {
public:
    BenchWindow(HOSTINFO* root, QWidget* parent) : QWidget(parent), CObjectWindow(this)
    {
        a_InitializeHostinfo(this, &m_object, root);
    }
    // As a control does: the departure is announced to the tree, then the object leaves.
    ~BenchWindow() override
    {
        if (!m_object.m_pParent)
            return;
        a_HostinfoDestroyed(a_FindRootHostinfo(&m_object), &m_object);
        a_RemoveHostinfo(m_object.m_pParent, &m_object);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&m_object));
        if (message == WM_APP_LINE)
            return m_object.OnLoad(UINT(wParam), long(lParam));
        return 0;
    }
    BenchObject m_object;
};

HWND CreateBenchWindow(const CREATESTRUCT& cs)
{
    return new BenchWindow(static_cast<HOSTINFO*>(cs.lpCreateParams), cs.hwndParent);
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void WriteProject(const std::string& path, int objects = OBJECTS)
{
    std::ofstream out(path, std::ios::binary);
    out << "password=Administrator,,1\r\nlayer=1,Hall,,0xffffff,,\r\nlayeractive=1,Hall,,0xffffff\r\n";
    for (int i = 0; i < objects; ++i) {
        out << "control=0x00000000 BENCHOBJ \"Obj" << i << "\" 0x50000000 " << (i % 100) * 20 << ","
            << (i / 100) * 20 << ",16x16\r\n";
        out << "Obj" << i << "*value=" << i * 7 << "\r\n";
        out << "Obj" << i << "*layer=0\r\n";
    }
}

size_t ObjectCount(CPNDoc& doc) { return doc.GetHostinfoTable()->GetCount(); }

void TimeOpen(CPNDoc& doc, const char* what, const std::string& path)
{
    const auto start = Clock::now();
    const BOOL ok = doc.OnOpenDocument(path.c_str());
    const double s = Seconds(start);
    printf("open %-11s %s: %.3f s, %zu objects, %.1f MB file, peak %ld KiB\n", what, ok ? "ok" : "FAILED", s,
           ObjectCount(doc), double(fs::file_size(path)) / 1e6, PeakKiB());
}

void TimeSave(CPNDoc& doc, const char* what, const std::string& path)
{
    const auto start = Clock::now();
    const BOOL ok = doc.SaveAs(path.c_str());
    const double s = Seconds(start);
    printf("save %-11s %s: %.3f s (main file, user archive and packed archive), %.1f MB archive, peak %ld KiB\n",
           what, ok ? "ok" : "FAILED", s, ok ? double(fs::file_size(path)) / 1e6 : 0.0, PeakKiB());
}

// ---- first open and emptying, a process per size ------------------------------------------------

constexpr int SIZES[] = {5000, 10000, 20000, 40000};

struct OpenFigures {
    double open = 0;
    double empty = 0;
};

// The bare work of opening and emptying: one plain widget per object, made and deleted in turn.
// The objects do not listen to the tree, so nothing is announced to them.
OpenFigures MeasureBound(int objects)
{
    QWidget parent;
    std::vector<std::unique_ptr<QWidget>> entered;
    OpenFigures figures;
    auto start = Clock::now();
    for (int i = 0; i < objects; ++i) {
        entered.push_back(std::make_unique<QWidget>(&parent));
        entered.back()->setGeometry((i % 100) * 20, (i / 100) * 20, 16, 16);
        entered.back()->hide();
    }
    figures.open = Seconds(start);
    start = Clock::now();
    while (!entered.empty())
        entered.pop_back();
    figures.empty = Seconds(start);
    if (parent.children().size() != 0)
        printf("bound did not empty\n");
    return figures;
}

// A frame that counts what the document shows in its status bar (a real one paints each).
class CountingFrame : public NullDocumentFrame {
public:
    void SetStatusText(const char*) override { ++texts; }
    void SetProgress(const char*, int) override { ++steps; }
    void HideProgress() override {}
    int texts = 0;
    int steps = 0;
};

// The first open of a project of `objects` objects in this process, then emptying it (a new
// project).
OpenFigures MeasureProject(int objects, const std::string& folder)
{
    const std::string path = folder + "/Projects/size" + std::to_string(objects) + ".pn";
    WriteProject(path, objects);
    CPNDoc doc;
    CountingFrame frame;
    doc.SetFrame(&frame);
    OpenFigures figures;
    auto start = Clock::now();
    const BOOL ok = doc.OnOpenDocument(path.c_str());
    figures.open = Seconds(start);
    if (!ok || ObjectCount(doc) != size_t(objects))
        printf("open of %d objects FAILED (%zu objects)\n", objects, ObjectCount(doc));
    start = Clock::now();
    doc.OnNewDocument();
    figures.empty = Seconds(start);
    if (ObjectCount(doc) != 0)
        printf("emptying left %zu objects\n", ObjectCount(doc));
    printf("  %d objects: %d progress steps and %d status texts shown (open and emptying)\n", objects, frame.steps,
           frame.texts);
    doc.SetFrame(nullptr);
    return figures;
}

// Runs this program again with `mode` and the size; its last line holds the two figures.
OpenFigures MeasureInFreshProcess(const char* self, const char* mode, int objects)
{
    const std::string command = std::string("\"") + self + "\" " + mode + " " + std::to_string(objects);
    OpenFigures figures{-1, -1};
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return figures;
    char line[256];
    while (fgets(line, sizeof line, child))
        if (sscanf(line, "figures %lf %lf", &figures.open, &figures.empty) != 2)
            fputs(line, stdout);
    if (pclose(child) != 0)
        printf("%s %d: the process failed\n", mode, objects);
    return figures;
}

void TimeFreshOpens(const char* self)
{
    printf("first open and emptying (new project), a fresh process each; bound: a plain widget per object\n"
           "(the objects listen to no announcement)\n");
    for (int objects : SIZES) {
        const OpenFigures project = MeasureInFreshProcess(self, "--project", objects);
        const OpenFigures bound = MeasureInFreshProcess(self, "--bound", objects);
        printf("%6d objects: open %.3f s, bound %.3f s, ratio %.2f; empty %.3f s, bound %.3f s, ratio %.2f\n",
               objects, project.open, bound.open, project.open / bound.open, project.empty, bound.empty,
               project.empty / bound.empty);
    }
}

void TimeIdle(CPNDoc& doc)
{
    doc.OnNewDocument();
    const int ticks = 100000;
    const auto start = Clock::now();
    for (int i = 0; i < ticks; ++i)
        doc.ProcessIdle();
    const double s = Seconds(start);
    printf("idle tick, empty project, back to back: %d ticks in %.3f s = %.2f us per tick\n", ticks, s,
           s / ticks * 1e6);
    // As the application runs it: every tick 20 ms later, so every step of the tick is due in turn.
    uint32_t now = 0;
    CPNDoc::SetTickSource([&now] { return now += 20; });
    const int paced = 20000;
    const auto pacedStart = Clock::now();
    for (int i = 0; i < paced; ++i)
        doc.ProcessIdle();
    const double ps = Seconds(pacedStart);
    CPNDoc::SetTickSource({});
    printf("idle tick, empty project, 20 ms apart (automation, CPU, spool due): %d ticks in %.3f s = %.2f us per tick\n",
           paced, ps, ps / paced * 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KELONET_AUDIO_MIXER", "none", 0);
    const std::string mode = argc == 3 ? argv[1] : "";
    const int size = argc == 3 ? atoi(argv[2]) : 0;
    QApplication app(argc, argv);
    if (mode == "--bound") {
        const OpenFigures bound = MeasureBound(size);
        printf("figures %.6f %.6f\n", bound.open, bound.empty);
        return 0;
    }
    a_SetUiThread();
    std::string folder = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return 1;
    for (const char* sub : {"Temp", "Spool", "Projects", "Dialogs", "Menu"})
        fs::create_directories(fs::path(folder) / sub);
    a_SetProgramFolder(folder);
    CSettingsProfile::SetFile(folder + "/Kelo.ini");
    CSettingsProfile::WriteString("Settings", "AdministratorPassword", "bench");
    a_SetMessageBoxHandler([](const std::string& text, const std::string&, UINT) {
        printf("message: %s\n", text.c_str());
        return IDOK;
    });
    a_SetTraceSink([](HWND, const std::string&) {});
    a_RegisterWindowClass("BENCHOBJ", CreateBenchWindow);
    CPNDoc::SetProgramVersion("V 1.0.0");
    CPNDoc::SetRootWindowFactory(&CRootWindow::Create);
    if (mode == "--project") {
        const OpenFigures project = MeasureProject(size, folder);
        printf("figures %.6f %.6f\n", project.open, project.empty);
    } else {
        CPNDoc doc;
        printf("start: peak %ld KiB\n", PeakKiB());
        const std::string plain = folder + "/Projects/plain.pn";
        const std::string archive = folder + "/Projects/archive.pn";
        WriteProject(plain);
        TimeOpen(doc, "plain text", plain);
        TimeSave(doc, "archive", archive);
        TimeOpen(doc, "archive", archive);
        TimeSave(doc, "again", archive);
        TimeIdle(doc);
    }
    a_UnregisterWindowClass("BENCHOBJ");
    fs::remove_all(folder);
    if (mode.empty())
        TimeFreshOpens(fs::read_symlink("/proc/self/exe").c_str());
    return 0;
}
