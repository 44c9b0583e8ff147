/*
 * Runs the shared fit. LoadData and StartFit first stop and join any running fit under m_runMutex,
 * so m_data changes only while no thread reads it. The worker's task calls RunApproximationFit,
 * which calls PatternSearch. PatternSearch alternates exploratory moves (ExploreNeighbourhood)
 * with pattern moves, and each evaluation goes through FitObjective. The result and the residual
 * are stored in atomics while the search runs, and the hook lets tests observe the run's start,
 * each iteration and each wait.
 */
#include "curvefit/CCurveFitEngine.h"

#include "basalt.h"

#include <algorithm>
#include <cmath>

CCurveFitEngine::~CCurveFitEngine()
{
    // The module is going: its fit must not outlive the code it runs.
    std::lock_guard<std::mutex> lock(m_runMutex);
    // StopLocked requests a stop and joins, so the fit thread has ended before any member is
    // destroyed.
    StopLocked();
}

CCurveFitEngine& CCurveFitEngine::Shared()
{
    // A function-local static is built on first use with thread-safe initialisation and destroyed
    // when the module unloads.
    static CCurveFitEngine engine;
    return engine;
}

void CCurveFitEngine::LoadData(const Values& values)
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    StopLocked();
    m_data = values;
}

double CCurveFitEngine::LargestValue() const
{
    // Any real value beats this start, so with all-zero data the result is 0.
    double largest = -1.7e308;
    for (double value : m_data)
        largest = std::max(largest, value);
    return largest;
}

double CCurveFitEngine::Model(double t) const
{
    return Result(0) + Result(1) * exp(-t * Result(2)) + Result(3) * exp(-t * Result(4));
}

double CCurveFitEngine::FitObjective(const double* x)
{
    m_evaluations.fetch_add(1, std::memory_order_relaxed);
    double sum = 0;
    // Starts at i = 1, so value 0 is left out and 200 squared errors are summed.
    for (int i = 1; i < VALUES; ++i) {
        const double error = m_data[size_t(i)] - (x[0] + x[1] * exp(-i * x[2]) + x[3] * exp(-i * x[4]));
        sum += error * error;
    }
    return sum;
}

double CCurveFitEngine::ExploreNeighbourhood(double* steps, double* point, double best, int n)
{
    Point z{};
    std::copy(point, point + n, z.begin());
    // Each coordinate tries +step, then the opposite step, and keeps whichever lowers best. For
    // example, with point 1, step 0.4 and best 5: if f(1.4) = 6 and f(0.6) = 4, the coordinate
    // moves to 0.6, best becomes 4, and the step stays at -0.4 for later calls.
    for (int k = 0; k < n; ++k) {
        z[size_t(k)] = point[k] + steps[k];
        double value = FitObjective(z.data());
        if (value < best) {
            best = value;
            continue;
        }
        steps[k] = -steps[k];
        z[size_t(k)] = point[k] + steps[k];
        value = FitObjective(z.data());
        if (value < best)
            best = value;
        else
            z[size_t(k)] = point[k];
    }
    std::copy(z.begin(), z.begin() + n, point);
    return best;
}

int CCurveFitEngine::PatternSearch(int n, const double* start, double* result, double rho, double epsilon,
                                   int iterationLimit)
{
    // Keeps n within the Point arrays; a negative n leaves no coordinates to search.
    n = std::clamp(n, 0, PARAMETERS);
    Point x{};
    Point next{};
    Point steps{};
    for (int k = 0; k < n; ++k) {
        x[size_t(k)] = start[k];
        // For example, start 2.5 with rho 0.4 gives a step of 1.0. A zero start gets step rho
        // instead.
        steps[size_t(k)] = fabs(start[k] * rho);
        if (steps[size_t(k)] == 0)
            steps[size_t(k)] = rho;
    }
    double stepLength = rho;
    int iterations = 0;
    int moves = 0;
    double residual = FitObjective(x.data());
    m_residual.store(residual, std::memory_order_relaxed);

    while (iterations < iterationLimit && stepLength > epsilon && !StopAsked()) {
        ++iterations;
        CallHook(HookPoint::Iterating);
        TRACE("\nAfter %5d funevals, f(x) =  %.4le at\n", EvaluationCount(), residual);
        for (int k = 0; k < n; ++k)
            TRACE("   x[%1d] = %.4lf\n", k, x[size_t(k)]);

        next = x;
        double fnew = ExploreNeighbourhood(steps.data(), next.data(), residual, n);
        bool keep = true;
        // Pattern move: x jumps to next and next repeats the same displacement (x = 1, next = 1.4
        // becomes x = 1.4, next = 1.8), then the neighbourhood of the new next is explored.
        while (fnew < residual && keep && moves < PATTERN_MOVE_LIMIT && !StopAsked()) {
            ++moves;
            for (int k = 0; k < n; ++k) {
                const size_t i = size_t(k);
                // The step's sign follows the direction of the move just made.
                steps[i] = next[i] <= x[i] ? -fabs(steps[i]) : fabs(steps[i]);
                const double old = x[i];
                x[i] = next[i];
                next[i] = 2 * next[i] - old;
            }
            residual = fnew;
            m_residual.store(residual, std::memory_order_relaxed);
            fnew = ExploreNeighbourhood(steps.data(), next.data(), residual, n);
            if (fnew >= residual)
                break;
            keep = false;
            // Moves continue only while some coordinate moved more than half its step.
            for (int k = 0; k < n && !keep; ++k)
                keep = fabs(next[size_t(k)] - x[size_t(k)]) > 0.5 * fabs(steps[size_t(k)]);
        }
        // With no gain, all steps shrink by rho (0.4, 0.16, 0.064 …) until stepLength falls to
        // epsilon.
        if (stepLength >= epsilon && fnew >= residual) {
            stepLength *= rho;
            for (int k = 0; k < n; ++k)
                steps[size_t(k)] *= rho;
        }
        // The move count spans all iterations, so once it reaches the limit the whole search ends.
        if (moves >= PATTERN_MOVE_LIMIT) {
            TRACE("Approximation: %d pattern moves taken, the search ends at the best point so far\n", moves);
            break;
        }
    }
    std::copy(x.begin(), x.begin() + n, result);
    return iterations;
}

void CCurveFitEngine::RunApproximationFit()
{
    Point start{};
    for (int k = 0; k < PARAMETERS; ++k)
        start[size_t(k)] = StartValue(k);
    Point result{};
    const int iterations = PatternSearch(PARAMETERS, start.data(), result.data(), Rho(), Epsilon(), ITERATION_LIMIT);
    for (int k = 0; k < PARAMETERS; ++k)
        SetResult(k, result[size_t(k)]);
    TRACE("\n\n\nHOOKE USED %d ITERATIONS, AND RETURNED\n", iterations);
    TRACE("x[0]=A = %15.7lf \n", result[0]);
    TRACE("x[1]=B = %15.7lf \n", result[1]);
    TRACE("tau1   = %15.7lf \n", 1 / result[2]);
    TRACE("x[3]=D = %15.7lf \n", result[3]);
    TRACE("tau2   = %15.7lf \n", 1 / result[4]);
}

std::shared_ptr<const CCurveFitEngine::Run> CCurveFitEngine::StartFit(std::function<void()> finished)
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    StopLocked();
    auto run = std::make_shared<Run>();
    m_running = run;
    // The lambda holds `run`, so the Run outlives the thread even if the caller drops its pointer.
    m_worker.Start([this, run, finished = std::move(finished)] {
        CallHook(HookPoint::RunStarting);
        RunApproximationFit();
        if (finished)
            finished();
        // Set last with release, so it turns true only after `finished` has returned.
        run->ended.store(true, std::memory_order_release);
    });
    return run;
}

void CCurveFitEngine::WaitForFit()
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    JoinLocked();
}

void CCurveFitEngine::EndFit(const std::shared_ptr<const Run>& run)
{
    std::lock_guard<std::mutex> lock(m_runMutex);
    // Pointer comparison: an older run, or null, leaves the current fit alone.
    if (run && run == m_running)
        StopLocked();
}

// The fit thread sends no message to any window, so a plain join can not deadlock the
// user-interface thread.
void CCurveFitEngine::JoinLocked()
{
    if (!m_worker.Running())
        return;
    CallHook(HookPoint::WaitingForRun);
    m_worker.Join();
    // After this, EndFit with this run does nothing.
    m_running.reset();
}

void CCurveFitEngine::StopLocked()
{
    if (!m_worker.Running())
        return;
    m_worker.RequestStop();
    JoinLocked();
}

void CCurveFitEngine::SetTestHook(TestHook hook)
{
    std::lock_guard<std::mutex> lock(m_hookMutex);
    m_hook = std::move(hook);
}

void CCurveFitEngine::CallHook(HookPoint point)
{
    TestHook hook;
    {
        std::lock_guard<std::mutex> lock(m_hookMutex);
        // The hook is copied under the lock and called outside it, so a hook may call SetTestHook
        // without deadlocking.
        hook = m_hook;
    }
    if (hook)
        hook(point);
}
