// The EQ response of 1,000 grid points and 10 sections (Recompute: design and one pass per
// section), beside the bound: a bare loop that evaluates the same ten designed biquads with
// std::complex at the same 1,000 frequencies and sums their levels. Each in a fresh process.
#include "BenchSupport.h"
#include "FILTERRESPONSE.h"

#include <complex>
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
    std::vector<std::complex<double>> z(kPoints);  // e^-jw per point, made once as the grid is
    for (int i = 0; i < kPoints; ++i)
        z[size_t(i)] = std::polar(1.0, -2 * std::numbers::pi * 20 * std::pow(10.0, 3.0 * i / kPoints) / kFs);
    std::vector<double> magnitude(kPoints);
    auto pass = [&] {
        std::fill(magnitude.begin(), magnitude.end(), 0.0);
        for (const EQCOEFFICIENTS& s : c)
            for (int i = 0; i < kPoints; ++i) {
                const std::complex<double> z1 = z[size_t(i)], z2 = z1 * z1;
                const std::complex<double> h = (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
                magnitude[size_t(i)] += 10 * std::log10(std::norm(h));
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
    const FreshRun response = RunFresh("response");
    const FreshRun bound = RunFresh("bound");
    if (!response.ok || !bound.ok)
        return 1;
    printf("EQ response, %d points x 10 sections, mean of %d recomputes after the first; fresh process each\n",
           kPoints, kRounds);
    printf("  Recompute           %8.2f us (first %8.2f us)  level at point 500: %.6f dB\n", response["us"],
           response["first_us"], response["checksum"]);
    printf("  bound: std::complex %8.2f us (first %8.2f us)  level at point 500: %.6f dB\n", bound["us"],
           bound["first_us"], bound["checksum"]);
    printf("  Recompute / bound = %.2f\n", response["us"] / bound["us"]);
    return 0;
}
