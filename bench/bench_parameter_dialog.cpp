// The functions-and-connections dialog over a root with 10,000 objects of 20 keywords each:
// opening it, and one filter key press (the tree refilled), beside a bare loop that applies the
// same substring test to the same keyword strings in the same run (the bound: the filter alone,
// without asking the objects or building items). Goal: a key press below 50 ms.
#include "CDocumentHost.h"
#include "CParameterDialog.h"
#include "basalt.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kObjects = 10000;
constexpr int kKeywords = 20;
constexpr double kGoalMs = 50.0;
const char* const kTyped[] = {"d", "de", "del", "dela", "delay", "dela", "del", "de", "d", "", "B", "BA",
                              "BAN", "BAND", "BAND3", "BAND3.", "BAND3.Q"};

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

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

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    a_SetUiThread();
    CDocumentHost root;
    QWidget rootWindow;
    a_InitializeHostinfo(&rootWindow, &root, nullptr);
    std::vector<BenchWindow*> windows;  // owned by the root window
    for (int n = 0; n < kObjects; ++n) {
        windows.push_back(new BenchWindow(&rootWindow, n));
        a_InitializeHostinfo(windows.back(), windows.back()->Object(), &root);
        a_AddHostinfo(&root, windows.back()->Object());
    }

    auto opened = Clock::now();
    CParameterDialog* dialog = CParameterDialog::Open(&root);
    app.processEvents();
    const double openMs = Ms(opened);
    const int listed = dialog->Tree()->topLevelItemCount();

    const size_t presses = sizeof kTyped / sizeof kTyped[0];
    auto typed = Clock::now();
    for (const char* text : kTyped)
        dialog->FilterEdit()->setText(text);
    const double pressMs = Ms(typed) / double(presses);

    // The bound: the same test over the same strings, an object passing at its first hit.
    ParameterDialogRules::KeywordFilter filter;
    size_t passing = 0;
    auto bare = Clock::now();
    for (const char* text : kTyped) {
        filter.text = text;
        for (BenchWindow* window : windows)
            passing += filter.AnyPasses(window->Array());
    }
    const double bareMs = Ms(bare) / double(presses);

    std::printf("parameter dialog: %d objects x %d keywords, %d listed at opening\n", kObjects, kKeywords, listed);
    std::printf("  open (fill and show):   %8.2f ms\n", openMs);
    std::printf("  filter key press:       %8.2f ms (goal below %.0f ms: %.2f of it), %zu presses\n", pressMs,
                kGoalMs, pressMs / kGoalMs, presses);
    std::printf("  bare filter loop:       %8.2f ms per press (%zu passing) -> dialog/bare %.1fx\n", bareMs, passing,
                pressMs / bareMs);
    dialog->close();
    root.DestroyObjects();
    return pressMs < kGoalMs ? 0 : 1;
}
