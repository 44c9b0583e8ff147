// One spectrum tick of the scope display without painting (the sample request to its producer,
// window, transform, power, levels, columns), at widths 200 and 1,000, beside the bound: the same
// steps written as one bare loop around fftw_execute of a plan of the same kind (1024-point R2HC,
// measured). Each figure is taken in a fresh process; the scope and the bound's plan are made
// before the clock starts, as a scope makes its plan at creation. A process of either side runs its
// ticks at one of two speeds about a half apart, whichever it meets, so the sides take nine turns
// in alternating order.
#include "BenchSupport.h"
#include "display/IDISPLAYPROPERTIES.h"

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Ticks in the timed mean. The first tick is timed on its own before them and is not counted in
// the mean.
constexpr int kTicks = 2000;
constexpr int kRounds = 9;
// This is also the bound's vertical scale: a column's y is -(kHeight / 100) times its loudest
// level in dB, so -40 dB gives y = 120.
constexpr int kHeight = 300;

// 65,536 samples of two summed sines with amplitudes 20000 and 3000. Their sum stays inside
// int16_t, and both sides read the same signal.
std::vector<int16_t> Samples()
{
    std::vector<int16_t> s(1 << 16);
    for (size_t n = 0; n < s.size(); ++n)
        s[n] = int16_t(20000 * std::sin(2 * std::numbers::pi * 0.0371 * double(n)) + 3000 * std::sin(0.9 * double(n)));
    return s;
}

class Page : public HOSTINFO {
public:
    bool HasHostinfoTable() override { return true; }
    CHashTable<HOSTINFO*>* GetHostinfoTable() override { return &table; }
    CHashTable<HOSTINFO*> table{8, false};
};

// Hands out 4096 samples of its signal, at a moving place, on every request.
class Producer : public HOSTINFO {
public:
    explicit Producer(const std::vector<int16_t>& s) : m_s(s) { SetName("Gen"); }
    // A REQ_FIND request is answered with index 1. Any other request is taken to carry a
    // SAMPLEBUFFER in pValue, which is pointed into the signal rather than filled.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND) {
            request->dwIndex = 1;
            return 1;
        }
        auto* buffer = static_cast<SAMPLEBUFFER*>(request->pValue);
        // The place moves 4096 on and wraps modulo size - 8192, which is 57,344 here, so the 4096
        // samples never run past the end. The places cycle 4096, 8192, ..., 53248, 0.
        m_at = (m_at + 4096) % (m_s.size() - 8192);
        buffer->samples = m_s.data() + m_at;
        buffer->count = 4096;
        return 1;
    }

private:
    const std::vector<int16_t>& m_s;
    size_t m_at = 0;
};

int MeasureScope(int width)
{
    const std::vector<int16_t> signal = Samples();
    Page page;
    page.SetName("page");
    IDISPLAYPROPERTIES scope;
    scope.SetName("Scope1");
    Producer producer(signal);
    // The producer must be on the page before OnLoad, whose connection string names it by the
    // "Gen" set in its constructor.
    a_InitializeHostinfo(nullptr, &scope, &page);
    a_InitializeHostinfo(nullptr, &producer, &page);
    a_AddHostinfo(&page, &scope);
    a_AddHostinfo(&page, &producer);
    CREATESTRUCT cs{};
    cs.cx = width;
    cs.cy = kHeight;
    scope.m_rcPosition = RECT{0, 0, width, kHeight};
    scope.OnCreate(cs);
    scope.OnLoad(0, reinterpret_cast<long>("connection=Gen.samples"));
    uint32_t now = 0;
    // Each read of the tick source moves the fake clock on by 26, so the scope sees time advance
    // without the wall clock.
    a_SetTickSource([&now] { return now += 26; });

    Stopwatch first;
    scope.OnTimer(0, 0);
    ReportFigure("first_us", first.WallMs() * 1e3);
    Stopwatch clock;
    for (int i = 0; i < kTicks; ++i)
        scope.OnTimer(0, 0);
    ReportFigure("tick_us", clock.WallMs() * 1e3 / kTicks);
    // The bound sums its column heights the same way, so the two checksums can be set side by
    // side.
    long sum = 0;
    for (const auto& point : scope.TracePoints())
        sum += point.y;
    ReportFigure("checksum", double(sum));
    a_RemoveHostinfo(&page, &producer);
    a_RemoveHostinfo(&page, &scope);
    return 0;
}

int MeasureBound(int width)
{
    const std::vector<int16_t> signal = Samples();
    // FFTW_MEASURE may overwrite these arrays while planning, so they are filled only afterwards,
    // inside each tick.
    double* in = static_cast<double*>(fftw_malloc(sizeof(double) * 1024));
    double* out = static_cast<double*>(fftw_malloc(sizeof(double) * 1024));
    fftw_plan plan = fftw_plan_r2r_1d(1024, in, out, FFTW_R2HC, FFTW_MEASURE);
    std::vector<double> window(1024);
    // w = I0(z) / I0(5), each I0 summed as the series of ((z/2)^k / k!)^2 up to k = 9. At i = 0, z
    // is 0 and w is 1/I0(5); near the middle, z reaches 5 and w is about 1.
    for (int i = 0; i < 1024; ++i) {
        const double x = i / 1023.0, z = 10 * std::sqrt(std::max(0.0, x - x * x));
        double a = 1, b = 1, t = 1, u = 1;
        for (int k = 1; k <= 9; ++k) {
            t *= z / 2 / k;
            u *= 2.5 / k;
            a += t * t;
            b += u * u;
        }
        window[size_t(i)] = a / b;
    }
    std::vector<int> ys(static_cast<size_t>(width));
    std::vector<double> dB(511);
    size_t at = 0;
    auto tick = [&] {
        at = (at + 4096) % (signal.size() - 8192);
        // This skips the first 2048 of the 4096 samples and takes every other sample, so the 1024
        // inputs span 2048 samples, scaled to about ±1.
        const int16_t* s = signal.data() + at + 2048;
        for (int i = 0; i < 1024; ++i)
            in[i] = s[2 * i] / 32768.0 * window[size_t(i)];
        fftw_execute(plan);
        for (int j = 0; j < 511; ++j) {
            // R2HC keeps real parts in out[0..512] and imaginary parts in out[1023] down to
            // out[513]. Bin j's power is out[j]² + out[1024 - j]²; bin 0 has no imaginary part.
            const double p = j == 0 ? out[0] * out[0] : out[j] * out[j] + out[1024 - j] * out[1024 - j];
            // Zero power, where log10 would give minus infinity, becomes -100 dB.
            dB[size_t(j)] = p != 0 ? 20 * std::log10(std::sqrt(p) / 512) : -100;
        }
        // Column c takes the loudest bin in [next, ceil((c + 1)·step)). At width 200, step is
        // 2.555, so column 0 gets bins 0-2 and column 1 bins 3-5. At width 1000, step is 0.511,
        // and a column whose end does not pass next rereads bin next.
        const double step = 511.0 / width;
        int next = 0;
        for (int c = 0; c < width; ++c) {
            const int end = std::min(511, int(std::ceil((c + 1) * step)));
            double loudest = dB[size_t(std::min(next, 510))];
            for (int k = next + 1; k < end; ++k)
                loudest = std::max(loudest, dB[size_t(k)]);
            next = std::max(next, end);
            ys[size_t(c)] = -int(kHeight / 100.0 * loudest);
        }
    };
    Stopwatch first;
    tick();
    ReportFigure("first_us", first.WallMs() * 1e3);
    Stopwatch clock;
    for (int i = 0; i < kTicks; ++i)
        tick();
    ReportFigure("tick_us", clock.WallMs() * 1e3 / kTicks);
    long sum = 0;
    for (int y : ys)
        sum += y;
    ReportFigure("checksum", double(sum));
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    const int width = rest.empty() ? 200 : std::atoi(rest[0].c_str());
    if (what == "scope")
        return MeasureScope(width);
    if (what == "bound")
        return MeasureBound(width);

    PrintMachineLoad();
    printf("scope spectrum tick without painting, mean of %d ticks after the first; fresh processes\n", kTicks);
    PrintTurns(kRounds);
    // runs[0] is the scope and runs[1] the bound, in the order given. An empty result ends with 1.
    for (int w : {200, 1000}) {
        const auto runs =
            RunInTurns({{"scope", {std::to_string(w)}}, {"bound", {std::to_string(w)}}}, kRounds, TurnOrder::Alternating);
        if (runs.empty())
            return 1;
        const Spread ratio = RatioOf(runs[0], runs[1], "tick_us");
        printf("  width %4d: scope %s us/tick (first %s us)\n", w, SpreadOf(runs[0], "tick_us").Text().c_str(),
               SpreadOf(runs[0], "first_us").Text().c_str());
        printf("              bound %s us/tick (first %s us)\n", SpreadOf(runs[1], "tick_us").Text().c_str(),
               SpreadOf(runs[1], "first_us").Text().c_str());
        printf("              scope / bound = %s (goal 1.2: %s)\n", ratio.Text().c_str(),
               ratio.median <= 1.2 ? "met" : "missed");
    }
    return 0;
}
