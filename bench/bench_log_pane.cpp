// Figures of the log pane under a long run of lines: 1,000,000 lines given to it through EDITTRACE,
// short ones (36 characters, as a failing line's trace) and the longest a keyword line gives
// (4,095), with a turn of the event loop after every 1,000. The first 100,000 and the last 100,000
// are timed, and the resident memory they leave is printed. Beside them stands the bound: a bare
// QPlainTextEdit that keeps as many lines (its maximum block count) and takes each line with
// appendPlainText; its long lines are fewer, since it lays out each as it comes (2.5 ms a line, so
// the whole program runs for about half an hour). Each side runs in fresh processes taken in turns:
// median (lowest-highest).
#include "BenchSupport.h"
#include "CLogView.h"
#include "CTraceWindowText.h"
#include "OffscreenMeasurement.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int TIMED = 100000;  // lines timed at the start and at the end
constexpr int TURN = 1000;     // lines between turns of the event loop
constexpr int ROUNDS = 3;

// Gives `lines` lines of `length` characters (a number, then 'x'), turning the event loop after
// every TURN; reports the first and last TIMED lines' time and the resident memory it leaves.
void Feed(int lines, int length, const std::function<void(const std::string& line)>& give)
{
    std::string line(size_t(length), 'x');
    const long before = ProcStatusKiB("VmRSS:");
    std::optional<Stopwatch> first(std::in_place), last;
    for (int i = 0; i < lines; ++i) {
        if (i == lines - TIMED)
            last.emplace();
        char number[16];
        snprintf(number, sizeof number, "%08d", i);
        line.replace(0, 8, number, 8);
        give(line);
        if (i % TURN == TURN - 1)
            QCoreApplication::processEvents();
        if (i == TIMED - 1)
            first->Report("first");
    }
    QCoreApplication::processEvents();
    last->Report("last");
    ReportFigure("rss_mb", double(ProcStatusKiB("VmRSS:") - before) / 1024);
}

int Measure(const std::string& what, int length, int lines)
{
    if (what == "ours") {
        CLogView log;
        Feed(lines, length, [&](const std::string& line) { EDITTRACE(log.GetTraceWindow(), "%s", line.c_str()); });
        ReportFigure("kept_lines", log.document()->blockCount());
        return 0;
    }
    QPlainTextEdit pane;
    pane.setUndoRedoEnabled(false);
    pane.setLineWrapMode(QPlainTextEdit::NoWrap);
    pane.setMaximumBlockCount(int(CTraceWindowText::BOUND / (length + 1 + CTraceWindowText::LINE_CHARGE)));
    Feed(lines, length, [&](const std::string& line) { pane.appendPlainText(QString::fromLatin1(line)); });
    ReportFigure("kept_lines", pane.document()->blockCount());
    return 0;
}

void Print(const char* side, int lines, const std::vector<FreshRun>& runs)
{
    std::printf("  %-52s %d lines: first 100,000 %s ms, last 100,000 %s ms (CPU %s / %s), resident +%s MB, "
                "%s lines kept\n",
                side, lines, SpreadOf(runs, "first").Text("%.0f").c_str(), SpreadOf(runs, "last").Text("%.0f").c_str(),
                SpreadOf(runs, "first_cpu").Text("%.0f").c_str(), SpreadOf(runs, "last_cpu").Text("%.0f").c_str(),
                SpreadOf(runs, "rss_mb").Text("%.1f").c_str(), SpreadOf(runs, "kept_lines").Text("%.0f").c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    const std::string what = MeasureArgument(argc, argv, &args);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] {
            const int result = Measure(what, std::stoi(args.at(0)), std::stoi(args.at(1)));
            a_CleanUp();
            return result;
        });
    PrintMachineLoad();
    PrintTurns(ROUNDS);
    struct Length {
        int length;
        int ours;
        int bare;
    };
    for (const Length& c : {Length{36, 1000000, 1000000}, Length{4095, 1000000, 200000}}) {
        const auto runs = RunInTurns({{"ours", {std::to_string(c.length), std::to_string(c.ours)}},
                                      {"bare", {std::to_string(c.length), std::to_string(c.bare)}}},
                                     ROUNDS);
        if (runs.empty())
            return 1;
        std::printf("lines of %d characters:\n", c.length);
        Print("the log pane (EDITTRACE)", c.ours, runs[0]);
        Print("bound: bare QPlainTextEdit, as many lines, appendPlainText", c.bare, runs[1]);
    }
    return 0;
}
