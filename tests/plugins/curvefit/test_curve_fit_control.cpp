// The curve-fit control on a page: files in, the fit on its thread, keywords and picture out.
#include "curvefit/CCurveFitEngine.h"
#include "ControlPage.h"
#include "TallWindow.h"

#include <QImage>
#include <QWidget>

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <latch>
#include <thread>

namespace {

const char kControl[] = "control=0x00000000 IAPPROXIMATION \"Fit1\" 0x50000000 20,30,201x100\n";

int ThreadCount()
{
    // The thread sanitizer's runtime starts a thread of its own beside the process's first new
    // thread: one started and ended before the first count keeps that thread out of the figures.
    static const bool runtimeThreadsStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)runtimeThreadsStarted;
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

class CurveFitControl : public ControlPage {
protected:
    void SetUp() override
    {
        ControlPage::SetUp();
        Load(kControl);
        fit = Window("Fit1");
        ASSERT_NE(fit, nullptr) << testing::PrintToString(trace.lines());
        // The engine's code is the module's: it is reached through the loaded module.
        const char* module = "KeloSupportLib";
        auto shared = LoadedModuleEntry<CCurveFitEngine* (*)()>(module, "CurveFitEngineOfModule");
        waitForFit = LoadedModuleEntry<void (*)()>(module, "CurveFitWaitOfModule");
        setTestHook = LoadedModuleEntry<void (*)(CCurveFitEngine::TestHook)>(module, "CurveFitTestHookOfModule");
        largestValue = LoadedModuleEntry<double (*)()>(module, "CurveFitLargestValueOfModule");
        ASSERT_TRUE(shared && waitForFit && setTestHook && largestValue);
        engine = shared();
    }
    void TearDown() override
    {
        if (setTestHook)
            setTestHook(nullptr);
        ControlPage::TearDown();
    }

    std::string Get(const char* keyword)
    {
        std::string value;
        a_GetObjectText(Object("Fit1"), keyword, value);
        return value;
    }
    long Set(const std::string& keyword, const std::string& value)
    {
        const std::string line = keyword + "=" + value;
        return Object("Fit1")->OnLoad(0, reinterpret_cast<long>(line.c_str()));
    }
    // Loads a file and lets the fit end; the next timer tick reports it.
    void FitFile(const std::string& content)
    {
        folder.write("values.txt", content);
        ASSERT_EQ(Set("filename", "values.txt"), 1);
        EXPECT_EQ(Get("state"), "calculating");
        waitForFit();
        SendMessage(fit, WM_TIMER, 0, 0);
        EXPECT_EQ(Get("state"), "ready");
    }
    QImage Picture() { return fit->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static bool Any(const QImage& image, QRgb colour, int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    return true;
        return false;
    }

    HWND fit = nullptr;
    CCurveFitEngine* engine = nullptr;
    void (*waitForFit)() = nullptr;
    void (*setTestHook)(CCurveFitEngine::TestHook) = nullptr;
    double (*largestValue)() = nullptr;
};

std::string Lines(int count, const std::function<std::string(int)>& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line(i) + "\n";
    return text;
}

std::string Decay(int i)
{
    char text[32];
    snprintf(text, sizeof text, "%.12f", 1 + 2 * exp(-0.05 * i));
    return text;
}

TEST_F(CurveFitControl, FitsADecayAndDrawsPointsAndCurve)
{
    EXPECT_EQ(SendMessage(fit, WM_APP_CONTROLKIND, 0, 0), 5);
    for (const char* line : {"StartA=0.9", "StartB=1.8", "StartC=0.06", "StartD=0", "StartE=1"})
        ASSERT_EQ(Object("Fit1")->OnLoad(0, reinterpret_cast<long>(line)), 1) << line;
    QImage before = Picture();
    before.fill(Qt::black);
    EXPECT_EQ(Picture(), before) << "black until a fit has finished";

    FitFile(Lines(201, Decay));
    EXPECT_LT(std::stod(Get("error")), 1e-6);
    EXPECT_EQ(Get("filename"), "values.txt");
    const QImage after = Picture();
    EXPECT_TRUE(Any(after, qRgb(0, 255, 0), 0, after.height()));
    EXPECT_TRUE(Any(after, qRgb(255, 255, 255), 0, after.height()));
}

TEST_F(CurveFitControl, AWindowTallerThanAnyPictureIsStillDrawn)
{
    FitFile(Lines(201, Decay));
    const QImage top = TopOfTallWindow(fit, 40);
    EXPECT_EQ(top.pixel(top.width() - 1, 0) & 0xffffff, 0u) << "black above the curve";
}

struct FileCase {
    const char* name;
    std::string content;
    double largest;  // of the values taken
    bool traced;     // a value was not a finite number
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class CurveFitFiles : public CurveFitControl, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CurveFitFiles, EndReadyWithAFiniteError)
{
    const FileCase& c = GetParam();
    FitFile(c.content);
    const double error = std::stod(Get("error"));
    EXPECT_TRUE(std::isfinite(error)) << Get("error");
    EXPECT_DOUBLE_EQ(largestValue(), c.largest);
    EXPECT_EQ(trace.contains("is not a finite number"), c.traced);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurveFitFiles,
    ::testing::Values(FileCase{"AllZero", Lines(201, [](int) { return "0"; }), 0, false},
                      FileCase{"Empty", "", 0, false},
                      // Only the first 201 lines are read: the ones, never the thousands after them.
                      FileCase{"Long", Lines(1000, [](int i) { return i < 201 ? "1" : "1000"; }), 1, false},
                      FileCase{"NotANumber", "3\nNaN\ninf\nabc\n2\n", 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurveFitControl, AllZeroFitStaysAtZero)
{
    FitFile(Lines(201, [](int) { return "0"; }));
    for (const char* keyword : {"EndA", "EndB", "EndC", "EndD", "EndE"})
        EXPECT_EQ(Get(keyword), "0.0000000") << keyword;
    EXPECT_EQ(Get("error"), "0.000000000000000");
    EXPECT_TRUE(trace.contains("HOOKE USED 20 ITERATIONS"));
}

// A pipe without a writer, a terminal device and a folder are files that do not open: reading
// them would block the program (or read garbage), so they are refused at once.
TEST_F(CurveFitControl, AFileThatDoesNotOpenChangesNothing)
{
    FitFile("1\n2\n");
    ASSERT_EQ(mkfifo(folder.file("pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("folder.txt"));
    for (const std::string name : {"missing.txt", "pipe.txt", "folder.txt", "/dev/ptmx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Set("filename", name), 0);
        EXPECT_EQ(Get("filename"), "values.txt");
        EXPECT_EQ(Get("state"), "ready");
        EXPECT_TRUE(trace.contains("Error reading line filename=" + name));
    }
    EXPECT_TRUE(trace.contains(folder.file("pipe.txt") + " is not a plain file"));
    EXPECT_TRUE(trace.contains("/dev/ptmx is not a plain file"));
}

TEST_F(CurveFitControl, ScaleIsOneWhenNoValueIsAboveZero)
{
    FitFile(Lines(201, [](int) { return "-1"; }));
    const QImage picture = Picture();
    // The points lie just below the bottom edge; a scale of height / -1 would put them at the top.
    EXPECT_FALSE(Any(picture, qRgb(0, 255, 0), 0, picture.height() / 2));
    EXPECT_TRUE(Any(picture, qRgb(0, 255, 0), picture.height() / 2, picture.height()));
}

// The first run is held in the hook until the second "filename" is seen stopping it, so a
// second fit started without ending the first would run beside it over the same state.
TEST_F(CurveFitControl, ASecondFileNeverRunsBesideTheFirst)
{
    folder.write("values.txt", Lines(201, Decay));
    std::latch releaseFirst(1);
    std::atomic<bool> released{false};
    auto release = [&] {
        if (!released.exchange(true))
            releaseFirst.count_down();
    };
    std::atomic<int> running{0};
    std::atomic<int> runs{0};
    std::atomic<bool> overlapped{false};
    setTestHook([&](CCurveFitEngine::HookPoint point) {
        if (point == CCurveFitEngine::HookPoint::WaitingForRun) {
            release();
            return;
        }
        if (point != CCurveFitEngine::HookPoint::RunStarting)
            return;
        if (++running > 1)
            overlapped = true;
        if (runs++ == 0)
            releaseFirst.wait();
        --running;
    });
    ASSERT_EQ(Set("filename", "values.txt"), 1);
    ASSERT_EQ(Set("filename", "values.txt"), 1);
    const bool firstHeld = !released.load() ? (release(), true) : false;
    waitForFit();
    EXPECT_FALSE(firstHeld) << "the second file did not end the first fit";
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(runs.load(), 2);
}

// A data file of huge and non-finite values: before its moves were bounded, its fit crawled
// through tens of millions of evaluations (over a minute).
const std::string kHostileFile = std::string(KELONET_SOURCE_DIR) + "/tests/plugins/fixtures/curvefit/huge-and-not-finite.txt";

TEST_F(CurveFitControl, AHostileFileEndsWithinTheBudgetOfItsRun)
{
    const int32_t before = engine->EvaluationCount();
    ASSERT_EQ(Set("filename", kHostileFile), 1);
    waitForFit();
    EXPECT_LE(engine->EvaluationCount() - before, CCurveFitEngine::EVALUATION_LIMIT);
    SendMessage(fit, WM_TIMER, 0, 0);
    EXPECT_EQ(Get("state"), "ready");
    EXPECT_TRUE(std::isfinite(std::stod(Get("error")))) << Get("error");
    // 1e308, the NaNs and the infinities are left out: 0 is taken for each, with a trace.
    for (int i : {0, 2, 3, 4, 8})
        EXPECT_TRUE(trace.contains("value " + std::to_string(i) + " of")) << i;
    EXPECT_EQ(engine->Data(1), -83e08);
    EXPECT_EQ(largestValue(), 83e08);
}

// A long fit is running: its first iteration holds until the stop has been asked for and the
// wait for the run begins. What ends it must not wait for the whole run: the run stops at its
// next step, after at most the one exploratory move of the iteration it is in.
class CurveFitStops : public CurveFitControl {
protected:
    void StartLongFit()
    {
        setTestHook([this](CCurveFitEngine::HookPoint point) {
            if (point == CCurveFitEngine::HookPoint::Iterating && !searching.try_wait()) {
                searching.count_down();
                stopAsked.wait();
            } else if (point == CCurveFitEngine::HookPoint::WaitingForRun && searching.try_wait() &&
                       !stopAsked.try_wait()) {
                stopAsked.count_down();
            } else if (point == CCurveFitEngine::HookPoint::RunStarting && stopAsked.try_wait()) {
                nextRunFrom = engine->EvaluationCount();
            }
        });
        before = engine->EvaluationCount();
        ASSERT_EQ(Set("filename", kHostileFile), 1);
        searching.wait();
    }
    // The start point and one exploratory move: two evaluations per parameter.
    static constexpr int32_t STOPPED_AT_ONCE = 1 + 2 * CCurveFitEngine::PARAMETERS;
    std::latch searching{1};
    std::latch stopAsked{1};
    int32_t before = 0;
    std::atomic<int32_t> nextRunFrom{-1};  // the count when a run after the held one started
};

TEST_F(CurveFitStops, DestroyingTheControlEndsItsFitAtOnce)
{
    const int threadsBefore = ThreadCount();
    StartLongFit();
    delete fit;
    EXPECT_EQ(Object("Fit1"), nullptr);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_LE(engine->EvaluationCount() - before, STOPPED_AT_ONCE);
}

TEST_F(CurveFitStops, ANewFileEndsTheRunningFitInsteadOfWaitingForIt)
{
    StartLongFit();
    folder.write("values.txt", Lines(201, Decay));
    ASSERT_EQ(Set("filename", "values.txt"), 1);
    waitForFit();
    ASSERT_GE(nextRunFrom.load(), before) << "the new file's fit ran";
    EXPECT_LE(nextRunFrom.load() - before, STOPPED_AT_ONCE) << "the held fit stopped at its next step";
    SendMessage(fit, WM_TIMER, 0, 0);
    EXPECT_EQ(Get("state"), "ready");
    EXPECT_EQ(Get("filename"), "values.txt");
    EXPECT_EQ(engine->Data(1), std::stod(Decay(1)));
}

struct SizeCase {
    const char* value;
    long handled;
    const char* size;  // "adoptsize" afterwards
    QSize window;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class CurveFitSize : public CurveFitControl, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CurveFitSize, AdoptsTheSize)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(Set("adoptsize", c.value), c.handled);
    EXPECT_EQ(Get("adoptsize"), c.size);
    EXPECT_EQ(fit->size(), c.window);
    EXPECT_EQ(fit->pos(), QPoint(20, 30));
}

INSTANTIATE_TEST_SUITE_P(Table, CurveFitSize,
                         ::testing::Values(SizeCase{"300", 1, "300x100", QSize(300, 100)},
                                           SizeCase{"300x200", 1, "300x200", QSize(300, 200)},
                                           SizeCase{"x", 0, "201x100", QSize(201, 100)},
                                           SizeCase{"-5x10", 0, "201x100", QSize(201, 100)}));

TEST_F(CurveFitControl, OneNumberRewritesTheValueAsWidthByHeight)
{
    char value[REQUEST_TEXT_SIZE] = "300";
    REQUESTITEM set{REQ_SET, 0, TYPE_TEXT, 0, value, "adoptsize"};
    EXPECT_EQ(SendMessage(fit, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_STREQ(value, "300x100");
}

TEST_F(CurveFitControl, HalvingLookupFindsEveryKeywordAndNothingElse)
{
    const char* keywords[] = {"EndA",   "EndB",      "EndC",       "EndD",    "EndE",  "StartA",   "StartB",
                              "StartC", "StartD",    "StartE",     "adoptsize", "connection", "epsilon", "error",
                              "filename", "fittofunction", "interval", "layer", "rho",   "state"};
    auto find = [&](const char* key) {
        REQUESTITEM request{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>(key)};
        EXPECT_EQ(SendMessage(fit, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&request)), 1);
        return request.dwIndex;
    };
    for (uint32_t row = 1; row <= std::size(keywords); ++row)
        EXPECT_EQ(find(keywords[row - 1]), row) << keywords[row - 1];
    for (const char* miss : {"Aaa", "EndF", "Start", "statf", "zzz", "~"}) {
        trace.clear();
        EXPECT_EQ(find(miss), 0u) << miss;
        EXPECT_TRUE(trace.contains(std::string("Approximation Keyword not found: ") + miss)) << miss;
    }
}

}  // namespace
