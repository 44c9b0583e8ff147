// Figures of the curve fit over 201 points: a whole run on the fit thread (start to end, as the
// control's "state" turns "ready"), iterations per second, and the bound: a plain loop that
// evaluates the same model and error sum as often as the run did.
#include "CCurveFitEngine.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

CCurveFitEngine::Values Measured()
{
    CCurveFitEngine::Values values{};
    for (int i = 0; i < CCurveFitEngine::VALUES; ++i)
        values[size_t(i)] = 1 + 2 * exp(-0.05 * i) + 0.5 * exp(-0.2 * i);
    return values;
}

// The error sum at slightly different points, `count` times: what the search can not go below.
double PlainLoop(const CCurveFitEngine::Values& y, long count)
{
    double p[5] = {0.9, 1.8, 0.06, 0.4, 0.25};
    double total = 0;
    for (long n = 0; n < count; ++n) {
        p[0] += 1e-9;
        double sum = 0;
        for (int i = 1; i < CCurveFitEngine::VALUES; ++i) {
            const double e = y[size_t(i)] - (p[0] + p[1] * exp(-i * p[2]) + p[3] * exp(-i * p[4]));
            sum += e * e;
        }
        total += sum;
    }
    return total;
}

}  // namespace

int main()
{
    const auto values = Measured();
    CCurveFitEngine engine;
    const double start[5] = {0.9, 1.8, 0.06, 0.4, 0.25};
    for (int k = 0; k < 5; ++k)
        engine.SetStartValue(k, start[k]);

    constexpr int RUNS = 20;
    double fitSeconds = 0;
    double readySeconds = 0;
    long iterations = 0;
    const int32_t evaluationsBefore = engine.EvaluationCount();
    for (int run = 0; run < RUNS; ++run) {
        engine.LoadData(values);
        double result[5];
        auto begin = Clock::now();
        iterations += engine.PatternSearch(5, start, result, engine.Rho(), engine.Epsilon(),
                                           CCurveFitEngine::ITERATION_LIMIT);
        fitSeconds += Seconds(begin);

        begin = Clock::now();
        auto fit = engine.StartFit(nullptr);
        while (!fit->ended.load())
            ;
        readySeconds += Seconds(begin);
        engine.WaitForFit();
    }
    // Each round ran the search twice: inline and on the fit thread.
    const long evaluations = long(engine.EvaluationCount() - evaluationsBefore) / 2;

    const auto begin = Clock::now();
    const double sink = PlainLoop(values, evaluations);
    const double loopSeconds = Seconds(begin);

    printf("curve fit, 201 points, %d runs, residual %.3g\n", RUNS, engine.Residual());
    printf("  iterations per run            %10.1f\n", double(iterations) / RUNS);
    printf("  objective evaluations per run %10.1f\n", double(evaluations) / RUNS);
    printf("  search                        %10.3f ms/run  %12.0f iterations/s\n", fitSeconds / RUNS * 1e3,
           iterations / fitSeconds);
    printf("  start to \"ready\" (thread)     %10.3f ms/run\n", readySeconds / RUNS * 1e3);
    printf("  bound: plain loop, same evals %10.3f ms/run  (search / bound = %.2f)\n", loopSeconds / RUNS * 1e3,
           fitSeconds / loopSeconds);
    printf("  (checksum %g)\n", sink);
    return 0;
}
