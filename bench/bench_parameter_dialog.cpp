// The functions-and-connections dialog over a root with 10,000 objects of 20 keywords each:
// opening it, and one filter key press (the tree refilled), beside a bare loop that applies a
// plain case-blind substring test to the same keyword strings (the bound: the filter alone,
// without asking the objects or building items). Goal: a key press below 50 ms. The dialog and
// the bound each run first in a fresh process.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "CDocumentHost.h"
#include "CParameterDialog.h"
#include "basalt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kObjects = 10000;
constexpr int kKeywords = 20;
constexpr double kGoalMs = 50.0;
const char* const kTyped[] = {"d", "de", "del", "dela", "delay", "dela", "del", "de", "d", "", "B", "BA",
                              "BAN", "BAND", "BAND3", "BAND3.", "BAND3.Q"};

KeywordList KeywordsFor(int n)
{
    KeywordList keywords;
    for (int band = 1; band <= 5; ++band)
        for (const char* part : {"gain", "freq", "q"})
            keywords.push_back("eq.band" + std::to_string(band) + "." + part);
    for (const char* last : {"eq.bypass", "mute", "level", "phase", n % 2 ? "delay" : "polarity"})
        keywords.push_back(last);
    return keywords;
}

// An object window that offers its keywords.
class BenchObject : public HOSTINFO {};

class BenchWindow : public QWidget, public CObjectWindow {
public:
    BenchWindow(QWidget* parent, int n) : QWidget(parent), CObjectWindow(this), m_keywords(KeywordsFor(n))
    {
        for (const std::string& keyword : m_keywords)
            m_array.push_back(keyword.c_str());
        m_array.push_back(nullptr);
        m_object.SetName(("Amp" + std::to_string(n)).c_str());
        m_object.m_hWnd = this;
    }
    ~BenchWindow() override { a_RemoveHostinfo(m_object.m_pParent, &m_object); }
    HOSTINFO* Object() { return &m_object; }
    const char* const* Array() const { return m_array.data(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(&m_object);
        if (message == WM_APP_KEYWORDLIST)
            return reinterpret_cast<LRESULT>(m_array.data());
        return 0;
    }

private:
    BenchObject m_object;
    KeywordList m_keywords;
    std::vector<const char*> m_array;
};

// Whether `text` occurs in `keyword` with the case of letters ignored; plain C++.
bool ContainsCaseBlind(const char* keyword, const std::string& text)
{
    if (text.empty())
        return true;
    const size_t length = std::strlen(keyword);
    for (size_t at = 0; at + text.size() <= length; ++at) {
        size_t i = 0;
        while (i < text.size() && std::tolower(static_cast<unsigned char>(keyword[at + i])) ==
                                       std::tolower(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == text.size())
            return true;
    }
    return false;
}

// The bound: the keyword arrays of the objects as plain strings, the same test over them for
// every typed text, an object passing at its first hit.
int MeasureBound()
{
    std::vector<KeywordList> objects;
    std::vector<std::vector<const char*>> arrays(kObjects);
    for (int n = 0; n < kObjects; ++n)
        objects.push_back(KeywordsFor(n));
    for (int n = 0; n < kObjects; ++n) {
        for (const std::string& keyword : objects[size_t(n)])
            arrays[size_t(n)].push_back(keyword.c_str());
        arrays[size_t(n)].push_back(nullptr);
    }
    size_t passing = 0;
    const Stopwatch bare;
    for (const char* typed : kTyped) {
        const std::string text = typed;
        for (const auto& array : arrays)
            for (const char* const* keyword = array.data(); *keyword; ++keyword)
                if (ContainsCaseBlind(*keyword, text)) {
                    ++passing;
                    break;
                }
    }
    ReportFigure("press", bare.WallMs() / double(std::size(kTyped)));
    ReportFigure("press_cpu", bare.CpuMs() / double(std::size(kTyped)));
    ReportFigure("passing", double(passing));
    return 0;
}

int MeasureDialog()
{
    CDocumentHost root;
    QWidget rootWindow;
    a_InitializeHostinfo(&rootWindow, &root, nullptr);
    for (int n = 0; n < kObjects; ++n) {
        auto* window = new BenchWindow(&rootWindow, n);  // owned by the root window
        a_InitializeHostinfo(window, window->Object(), &root);
        a_AddHostinfo(&root, window->Object());
    }

    const Stopwatch opened;
    CParameterDialog* dialog = CParameterDialog::Open(&root);
    QCoreApplication::processEvents();
    opened.Report("open");
    ReportFigure("listed", dialog->Tree()->topLevelItemCount());

    const Stopwatch typed;
    for (const char* text : kTyped)
        dialog->FilterEdit()->setText(text);
    ReportFigure("press", typed.WallMs() / double(std::size(kTyped)));
    ReportFigure("press_cpu", typed.CpuMs() / double(std::size(kTyped)));
    dialog->close();
    root.DestroyObjects();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty()) {
        return RunOffscreen(argc, argv, [&] { return what == "dialog" ? MeasureDialog() : MeasureBound(); });
    }
    PrintMachineLoad();
    const auto runs = RunInTurns({{"dialog", {}}, {"bound", {}}});
    if (runs.empty())
        return 1;
    const auto& dialog = runs[0];
    const auto& bound = runs[1];
    const Spread press = SpreadOf(dialog, "press");
    std::printf(
        "parameter dialog: %d objects x %d keywords, %d listed at opening; each side first in a fresh process\n",
        kObjects, kKeywords, int(dialog[0]["listed"]));
    PrintTurns();
    std::printf("  open (fill and show):   %s ms (CPU %s ms)\n", SpreadOf(dialog, "open").Text().c_str(),
                SpreadOf(dialog, "open_cpu").Text().c_str());
    std::printf("  filter key press:       %s ms (CPU %s ms; goal below %.0f ms: %.2f of it%s), %zu presses\n",
                press.Text().c_str(), SpreadOf(dialog, "press_cpu").Text().c_str(), kGoalMs, press.median / kGoalMs,
                press.median < kGoalMs ? "" : ", MISSED", std::size(kTyped));
    std::printf("  bound, bare filter loop:%s ms per press (CPU %s ms; %d passing)\n",
                SpreadOf(bound, "press").Text().c_str(), SpreadOf(bound, "press_cpu").Text().c_str(),
                int(bound[0]["passing"]));
    std::printf("  dialog / bound          %s\n", RatioOf(dialog, bound, "press").Text("%.1f").c_str());
    return press.median < kGoalMs ? 0 : 1;
}
