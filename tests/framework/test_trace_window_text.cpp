// A trace window's text: lines gathered per turn of the event loop, the newest kept within a
// bound that counts characters.

#include "CTraceWindowText.h"
#include "CapturedStderr.h"
#include "basalt.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Line `n` of a run whose lengths repeat `lengths`: its number in eight digits, then 'x' up to
// its length.
std::string LineOf(int n, const std::vector<int>& lengths)
{
    char number[16];
    snprintf(number, sizeof number, "%08d", n);
    return number + std::string(size_t(lengths[size_t(n) % lengths.size()] - 8), 'x');
}

qint64 CountOf(const std::string& line)
{
    return qint64(line.size()) + 1 + CTraceWindowText::LINE_CHARGE;
}

// Runs of lines three times the bound, short and of the longest a keyword line gives, and long
// among short, with turns of the event loop between and with none until the run's end (the lines
// not shown yet are held within the bound too): the window keeps the newest lines, as many as fit
// the bound, and the standard error still gets every line.
TEST(TraceWindowText, KeepsTheNewestLinesWithinTheBound)
{
    struct Run {
        std::vector<int> lengths;
        int linesPerTurn;  // 0: no turn of the event loop before the run's end
    };
    const Run runs[] = {{{8}, 1000}, {{36}, 1000}, {{4095}, 1000}, {{4095, 8, 36, 8}, 1000},
                        {{36}, 0},   {{4095, 8, 36, 8}, 0}};
    for (const auto& [lengths, linesPerTurn] : runs) {
        SCOPED_TRACE(lengths.size() == 1 ? std::to_string(lengths[0]) : "mixed");
        SCOPED_TRACE(linesPerTurn);
        QPlainTextEdit pane;
        CapturedStderr err;
        a_SetEditTraceToStderr(true);
        int lines = 0;
        for (qint64 traced = 0; traced < 3 * CTraceWindowText::BOUND; ++lines) {
            const std::string line = LineOf(lines, lengths);
            EDITTRACE(&pane, "%s", line.c_str());
            traced += CountOf(line);
            if (linesPerTurn != 0 && lines % linesPerTurn == linesPerTurn - 1)
                QCoreApplication::processEvents();  // runs of lines, and turns of the event loop between
        }
        a_SetEditTraceToStderr(false);
        QCoreApplication::processEvents();

        const QTextDocument& document = *pane.document();
        const int first = lines - document.blockCount();
        EXPECT_LE(CTraceWindowText::Count(document), CTraceWindowText::BOUND);
        EXPECT_GT(CTraceWindowText::Count(document) + CountOf(LineOf(first - 1, lengths)), CTraceWindowText::BOUND)
            << "as many as fit";
        EXPECT_EQ(document.firstBlock().text().toStdString(), LineOf(first, lengths));
        EXPECT_EQ(document.lastBlock().text().toStdString(), LineOf(lines - 1, lengths));
        const std::string written = err.Text();
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), lines);
    }
}

// Emptying the window drops the lines it has not shown yet too; lines after that show.
TEST(TraceWindowText, EmptyingDropsTheLinesNotShownYet)
{
    QPlainTextEdit pane;
    EDITTRACE(&pane, "of the last project");
    CTraceWindowText::Clear(&pane);
    EDITTRACE(&pane, "of this project");
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.toPlainText(), "of this project");
}

}  // namespace
