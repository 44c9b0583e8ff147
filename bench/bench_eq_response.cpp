// The EQ response of 1,000 grid points and 10 sections (Recompute: design and one pass per
// section), beside the bound: a bare loop in real arithmetic that evaluates the same ten designed
// biquads at the same 1,000 frequencies by the same formula (|N/D|^2 from the sine and cosine of
// w and 2w, made once as the grid is) and sums their levels. Each side in fresh processes, in turns.
#include "BenchSupport.h"
#include "display/FILTERRESPONSE.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int kPoints = 1000;
constexpr double kFs = 48000;
constexpr int kRounds = 2000;

FILTERRESPONSE TenSections()
{
    FILTERRESPONSE response;
    response.Init(kPoints, kFs);
    for (int k = 0; k < 10; ++k)
        response.AddSection(EQSECTION{0, k, float(40 * (k + 1) * (k + 1)), float(k % 2 ? -6 : 9), 0.5f + 0.3f * float(k),
                                      1 + k % 2});
    return response;
}

int MeasureResponse()
{
    FILTERRESPONSE response = TenSections();
    Stopwatch first;
    response.Recompute();
    ReportFigure("first_us", first.WallMs() * 1e3);
    Stopwatch clock;
    for (int i = 0; i < kRounds; ++i)
        response.Recompute();
    ReportFigure("us", clock.WallMs() * 1e3 / kRounds);
    ReportFigure("checksum", response.Magnitude()[500]);
    return 0;
}

int MeasureBound()
{
    const FILTERRESPONSE designed = TenSections();
    std::vector<EQCOEFFICIENTS> c;
    for (int k = 0; k < 10; ++k)
        c.push_back(designed.Coefficients(k));
    // sin and cos of w and 2w per point, made once as the grid is.
    std::vector<double> sinW(kPoints), sin2W(kPoints), cosW(kPoints), cos2W(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double w = 2 * std::numbers::pi * 20 * std::pow(10.0, 3.0 * i / kPoints) / kFs;
        sinW[size_t(i)] = std::sin(w);
        sin2W[size_t(i)] = std::sin(2 * w);
        cosW[size_t(i)] = std::cos(w);
        cos2W[size_t(i)] = std::cos(2 * w);
    }
    std::vector<double> magnitude(kPoints);
    auto pass = [&] {
        std::fill(magnitude.begin(), magnitude.end(), 0.0);
        for (const EQCOEFFICIENTS& s : c)
            for (size_t i = 0; i < size_t(kPoints); ++i) {
                const double nr = s.b0 * cos2W[i] + s.b1 * cosW[i] + s.b2, ni = s.b0 * sin2W[i] + s.b1 * sinW[i];
                const double dr = cos2W[i] + s.a1 * cosW[i] + s.a2, di = sin2W[i] + s.a1 * sinW[i];
                magnitude[i] += 10 * std::log10((nr * nr + ni * ni) / (dr * dr + di * di));
            }
    };
    Stopwatch first;
    pass();
    ReportFigure("first_us", first.WallMs() * 1e3);
    Stopwatch clock;
    for (int i = 0; i < kRounds; ++i)
        pass();
    ReportFigure("us", clock.WallMs() * 1e3 / kRounds);
    ReportFigure("checksum", magnitude[500]);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (what == "response")
        return MeasureResponse();
    if (what == "bound")
        return MeasureBound();

    PrintMachineLoad();
    const auto runs = RunInTurns({{"response", {}}, {"bound", {}}});
    if (runs.empty())
        return 1;
    const auto& response = runs[0];
    const auto& bound = runs[1];
    printf("EQ response, %d points x 10 sections, mean of %d recomputes after the first\n", kPoints, kRounds);
    PrintTurns();
    printf("  Recompute            %s us (first %s us)  level at point 500: %.6f dB\n",
           SpreadOf(response, "us").Text().c_str(), SpreadOf(response, "first_us").Text().c_str(),
           response[0]["checksum"]);
    printf("  bound: real loop     %s us (first %s us)  level at point 500: %.6f dB\n",
           SpreadOf(bound, "us").Text().c_str(), SpreadOf(bound, "first_us").Text().c_str(), bound[0]["checksum"]);
    printf("  Recompute / bound    %s (first %s)\n", RatioOf(response, bound, "us").Text().c_str(),
           RatioOf(response, bound, "first_us").Text().c_str());
    return 0;
}
