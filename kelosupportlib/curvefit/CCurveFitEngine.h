#pragma once
// Fits y(i) = A + B exp(-i C) + D exp(-i E) to up to 201 measured values by direct (pattern)
// search, and runs one fit at a time on a thread of its own. The module holds one engine that
// every curve-fit control shares.
//
// Threads: the data are written only while no fit runs (LoadData stops the running one);
// the start point, rho and epsilon are read once when a run begins; the result, the residual
// and the evaluation count are atomics, so the user-interface thread reads whole (possibly
// intermediate) values while a run goes on.

#include "CDeviceWorker.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CCurveFitEngine {
public:
    static constexpr int PARAMETERS = 5;
    static constexpr int VALUES = 201;
    static constexpr int ITERATION_LIMIT = 200;
    // Pattern moves a whole run may take: a slow crawl towards far-off values (data of 1e9 and
    // more) would otherwise take tens of millions of evaluations inside one iteration.
    static constexpr int PATTERN_MOVE_LIMIT = 100 * ITERATION_LIMIT;
    // The most evaluations of one run: the start point, then one exploratory move per iteration
    // and per pattern move.
    static constexpr long EVALUATION_LIMIT = 1 + 2L * PARAMETERS * (ITERATION_LIMIT + PATTERN_MOVE_LIMIT);
    using Point = std::array<double, PARAMETERS>;
    using Values = std::array<double, VALUES>;

    // Where the test hook is called: on the fit thread before a run searches and at the start of
    // each iteration, and on the caller's thread before it waits for a running fit.
    enum class HookPoint { RunStarting, Iterating, WaitingForRun };
    using TestHook = std::function<void(HookPoint)>;

    CCurveFitEngine() = default;
    ~CCurveFitEngine();  // stops the running fit
    CCurveFitEngine(const CCurveFitEngine&) = delete;
    CCurveFitEngine& operator=(const CCurveFitEngine&) = delete;

    // The module's engine.
    static CCurveFitEngine& Shared();

    // ---- state ----
    static int Count() { return VALUES; }
    double Data(int i) const { return m_data[size_t(i)]; }
    // Stops a running fit, then takes the values.
    void LoadData(const Values& values);
    double StartValue(int k) const { return m_start[size_t(k)].load(std::memory_order_relaxed); }
    void SetStartValue(int k, double value) { m_start[size_t(k)].store(value, std::memory_order_relaxed); }
    double Result(int k) const { return m_result[size_t(k)].load(std::memory_order_relaxed); }
    void SetResult(int k, double value) { m_result[size_t(k)].store(value, std::memory_order_relaxed); }
    double Rho() const { return m_rho.load(std::memory_order_relaxed); }
    void SetRho(double value) { m_rho.store(value, std::memory_order_relaxed); }
    double Epsilon() const { return m_epsilon.load(std::memory_order_relaxed); }
    void SetEpsilon(double value) { m_epsilon.store(value, std::memory_order_relaxed); }
    double Residual() const { return m_residual.load(std::memory_order_relaxed); }
    int32_t EvaluationCount() const { return m_evaluations.load(std::memory_order_relaxed); }
    // The largest of all values, from -1.7e308 up.
    double LargestValue() const;
    // The fitted curve at a real argument.
    double Model(double t) const;

    // ---- the search ----
    // Sum of squared errors over the values 1..200 at the point; counts the evaluation.
    double FitObjective(const double* point);
    // The exploratory move around `point` (changed in place); the steps keep their sign changes.
    double ExploreNeighbourhood(double* steps, double* point, double best, int n);
    // Pattern search from `start`; the best point goes to `result`. Returns the iterations.
    int PatternSearch(int n, const double* start, double* result, double rho, double epsilon, int iterationLimit);
    // A whole fit from the start point, traced.
    void RunApproximationFit();

    // ---- runs on the fit thread ----
    // The state of one started run: `ended` turns true when its thread is done.
    struct Run {
        std::atomic<bool> ended{false};
    };
    // Stops the running fit, then starts a new one; `finished` is called on the fit thread after
    // the run, also after a stopped one. The caller keeps the answer as its record of the run.
    std::shared_ptr<const Run> StartFit(std::function<void()> finished);
    // Waits until no fit runs.
    void WaitForFit();
    // For the run's owner going away: stops the run where it is, if it is the one running, and
    // waits for its thread (the search looks at the stop request between exploratory moves).
    // A run that is no longer running has ended and is not waited for.
    void EndFit(const std::shared_ptr<const Run>& run);
    void SetTestHook(TestHook hook);

private:
    void JoinLocked();
    void StopLocked();
    bool StopAsked() const { return m_worker.StopRequested(); }
    void CallHook(HookPoint point);

    Values m_data{};
    std::array<std::atomic<double>, PARAMETERS> m_start{};
    std::array<std::atomic<double>, PARAMETERS> m_result{};
    std::atomic<double> m_rho{0.4};
    std::atomic<double> m_epsilon{1e-8};
    std::atomic<double> m_residual{0};
    std::atomic<int32_t> m_evaluations{0};

    std::mutex m_runMutex;                 // one start or wait at a time
    std::shared_ptr<const Run> m_running;  // the run of m_worker
    std::mutex m_hookMutex;
    TestHook m_hook;
    // Its stop request ends the search at its next step. Last: it goes first, so a run never
    // outlives the state above.
    CDeviceWorker m_worker;
};
