// Figures of the curve fit over 201 points: the search, and a whole run on the fit thread (start
// to end, as the control's "state" turns "ready"), beside the bound: a plain loop that evaluates
// the same model and error sum as often as the search did. Each is the first run in a fresh process.
#include "BenchSupport.h"
#include "curvefit/CCurveFitEngine.h"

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

const double kStart[5] = {0.9, 1.8, 0.06, 0.4, 0.25};

int MeasureFit(bool onThread)
{
    const auto values = Measured();
    CCurveFitEngine engine;
    for (int k = 0; k < 5; ++k)
        engine.SetStartValue(k, kStart[k]);
    engine.LoadData(values);
    const int32_t evaluationsBefore = engine.EvaluationCount();
    const auto begin = Clock::now();
    if (onThread) {
        auto fit = engine.StartFit(nullptr);
        while (!fit->ended.load())
            ;
    } else {
        double result[5];
        ReportFigure("iterations", engine.PatternSearch(5, kStart, result, engine.Rho(), engine.Epsilon(),
                                                        CCurveFitEngine::ITERATION_LIMIT));
    }
    ReportFigure("ms", Seconds(begin) * 1e3);
    engine.WaitForFit();
    ReportFigure("evaluations", engine.EvaluationCount() - evaluationsBefore);
    ReportFigure("residual", engine.Residual());
    return 0;
}

int MeasureBound(long evaluations)
{
    const auto values = Measured();
    const auto begin = Clock::now();
    const double sink = PlainLoop(values, evaluations);
    ReportFigure("ms", Seconds(begin) * 1e3);
    ReportFigure("checksum", sink);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (what == "bound")
        return MeasureBound(rest.empty() ? 0 : std::atol(rest[0].c_str()));
    if (!what.empty())
        return MeasureFit(what == "thread");

    PrintMachineLoad();
    // The bound makes as many evaluations as the search: a first search tells how many.
    const FreshRun counted = RunFresh("search");
    if (!counted.ok)
        return 1;
    const auto runs =
        RunInTurns({{"search", {}}, {"thread", {}}, {"bound", {std::to_string(long(counted["evaluations"]))}}});
    if (runs.empty())
        return 1;
    const auto& search = runs[0];
    const auto& thread = runs[1];
    const auto& bound = runs[2];
    printf("curve fit, 201 points, residual %.3g; each figure the first run in a fresh process\n",
           search[0]["residual"]);
    PrintTurns();
    printf("  iterations                    %10.0f\n", search[0]["iterations"]);
    printf("  objective evaluations         %10.0f\n", search[0]["evaluations"]);
    printf("  search                        %s ms  %.0f iterations/s\n", SpreadOf(search, "ms").Text("%.3f").c_str(),
           search[0]["iterations"] / SpreadOf(search, "ms").median * 1e3);
    printf("  start to \"ready\" (thread)     %s ms\n", SpreadOf(thread, "ms").Text("%.3f").c_str());
    printf("  bound: plain loop, same evals %s ms  (checksum %g)\n", SpreadOf(bound, "ms").Text("%.3f").c_str(),
           bound[0]["checksum"]);
    printf("  search / bound                %s\n", RatioOf(search, bound, "ms").Text().c_str());
    return 0;
}
