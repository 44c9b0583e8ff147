// The curve-fit engine on its own: the search, its trace and one run at a time.
#include "curvefit/CCurveFitEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <latch>

namespace {

CCurveFitEngine::Values Decay(double a, double b, double c)
{
    CCurveFitEngine::Values values{};
    for (int i = 0; i < CCurveFitEngine::VALUES; ++i)
        values[size_t(i)] = a + b * exp(-i * c);
    return values;
}

TEST(CurveFitEngine, AllZeroDataShrinksTheStepUntilItEnds)
{
    CCurveFitEngine engine;
    double start[5] = {};
    double result[5] = {9, 9, 9, 9, 9};
    // The step starts at rho and shrinks by rho each iteration until it is not above epsilon.
    EXPECT_EQ(engine.PatternSearch(5, start, result, 0.4, 1e-8, 200), 20);
    for (double value : result)
        EXPECT_EQ(value, 0);
    EXPECT_EQ(engine.Residual(), 0);
}

TEST(CurveFitEngine, FitsADecayFromANearbyStart)
{
    CCurveFitEngine engine;
    engine.LoadData(Decay(1, 2, 0.05));
    const double start[5] = {0.9, 1.8, 0.06, 0, 1};
    for (int k = 0; k < 5; ++k)
        engine.SetStartValue(k, start[k]);
    const int32_t before = engine.EvaluationCount();
    engine.RunApproximationFit();
    EXPECT_LT(engine.Residual(), 1e-6);
    EXPECT_GT(engine.EvaluationCount(), before);
    EXPECT_NEAR(engine.Model(10), 1 + 2 * exp(-0.5), 1e-3);
}

TEST(CurveFitEngine, ExploratoryMoveStepsEachWayAndKeepsTheSignChange)
{
    // Data 1 everywhere: only A matters while B and D are 0.
    CCurveFitEngine engine;
    CCurveFitEngine::Values ones;
    ones.fill(1);
    engine.LoadData(ones);
    double point[5] = {2, 0, 0, 0, 0};
    double steps[5] = {0.5, 0, 0, 0, 0};
    const double best = engine.FitObjective(point);
    const double found = engine.ExploreNeighbourhood(steps, point, best, 1);
    EXPECT_EQ(point[0], 1.5) << "the step upwards was worse, so the reverse step was taken";
    EXPECT_EQ(steps[0], -0.5);
    EXPECT_DOUBLE_EQ(found, 200 * 0.25);
}

TEST(CurveFitEngine, TracesTheOutcomeWithInfiniteTimeConstants)
{
    TraceCollector traces;
    CCurveFitEngine engine;
    engine.RunApproximationFit();  // all zero: C and E stay 0
    EXPECT_TRUE(traces.contains("HOOKE USED 20 ITERATIONS, AND RETURNED"));
    EXPECT_TRUE(traces.contains("tau1   =             inf"));
    EXPECT_TRUE(traces.contains("After     1 funevals, f(x) =  0.0000e+00 at"));
}

// A second start while a run goes on ends it first; the first run is held in the hook until the
// second start is seen waiting for its end, so without that both runs would overlap.
TEST(CurveFitEngine, ASecondStartEndsTheRunningFitFirst)
{
    CCurveFitEngine engine;
    std::latch firstEntered(1);
    std::latch releaseFirst(1);
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::atomic<int> runs{0};
    std::atomic<bool> released{false};
    auto release = [&] {
        if (!released.exchange(true))
            releaseFirst.count_down();
    };
    engine.SetTestHook([&](CCurveFitEngine::HookPoint point) {
        if (point == CCurveFitEngine::HookPoint::WaitingForRun) {
            release();
            return;
        }
        if (point != CCurveFitEngine::HookPoint::RunStarting)
            return;
        const int now = ++running;
        mostRunning = std::max(mostRunning.load(), now);
        if (runs++ == 0) {
            firstEntered.count_down();
            releaseFirst.wait();
        }
    });
    std::atomic<int> finished{0};
    auto first = engine.StartFit([&] { --running, ++finished; });
    firstEntered.wait();
    auto second = engine.StartFit([&] { --running, ++finished; });
    EXPECT_TRUE(first->ended.load()) << "the first run ended before the second began";
    release();
    engine.WaitForFit();
    EXPECT_TRUE(second->ended.load());
    EXPECT_EQ(finished.load(), 2);
    EXPECT_EQ(mostRunning.load(), 1);
}

// Two decays from a start some way off: a run of many thousand evaluations.
class LongFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCurveFitEngine::Values values{};
        for (int i = 0; i < CCurveFitEngine::VALUES; ++i)
            values[size_t(i)] = 1 + 2 * exp(-0.05 * i) + 0.5 * exp(-0.2 * i);
        engine.LoadData(values);
        const double start[5] = {0.9, 1.8, 0.06, 0.4, 0.25};
        for (int k = 0; k < 5; ++k)
            engine.SetStartValue(k, start[k]);
    }
    std::array<double, 5> Result() const
    {
        std::array<double, 5> result{};
        for (int k = 0; k < 5; ++k)
            result[size_t(k)] = engine.Result(k);
        return result;
    }
    CCurveFitEngine engine;
};

TEST_F(LongFit, EndingItsOwnRunStopsTheSearchPromptly)
{
    // The run is held before its search until the stop has been asked for and the wait begins.
    std::latch waiting(1);
    engine.SetTestHook([&](CCurveFitEngine::HookPoint point) {
        if (point == CCurveFitEngine::HookPoint::RunStarting)
            waiting.wait();
        else if (point == CCurveFitEngine::HookPoint::WaitingForRun)
            waiting.count_down();
    });
    const int32_t before = engine.EvaluationCount();
    auto run = engine.StartFit(nullptr);
    engine.EndFit(run);
    EXPECT_TRUE(run->ended.load());
    EXPECT_EQ(engine.EvaluationCount() - before, 1) << "only the start point was evaluated";
}

// Ending a run that has already ended leaves the running fit alone: it runs to its end.
TEST_F(LongFit, EndingAnEndedRunLeavesTheRunningFitAlone)
{
    engine.RunApproximationFit();
    const auto whole = Result();

    auto stale = engine.StartFit(nullptr);
    engine.WaitForFit();
    std::latch endAsked(1);
    engine.SetTestHook([&](CCurveFitEngine::HookPoint point) {
        if (point == CCurveFitEngine::HookPoint::RunStarting)
            endAsked.wait();
    });
    auto running = engine.StartFit(nullptr);
    engine.EndFit(stale);
    endAsked.count_down();
    engine.WaitForFit();
    EXPECT_EQ(Result(), whole);
}

}  // namespace
