#include "display/CScopeAnalyzer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBeta = 5.0;
constexpr int kI0Terms = 9;
constexpr double kFullScale = 32768.0;
constexpr double kBinScale = 512.0;

// I0(z) = 1 + sum over k = 1 .. 9 of ((z / 2)^k / k!)^2.
double BesselI0(double z)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= kI0Terms; ++k) {
        term *= (z / 2) / k;
        sum += term * term;
    }
    return sum;
}

double* Allocate()
{
    return static_cast<double*>(fftw_malloc(sizeof(double) * CScopeAnalyzer::SIZE));
}

int32_t Truncated(double value)
{
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

CScopeAnalyzer::CScopeAnalyzer() : m_input(Allocate()), m_output(Allocate()), m_window(SIZE)
{
    std::fill_n(m_input.get(), SIZE, 0.0);
    std::fill_n(m_output.get(), SIZE, 0.0);
    m_plan = fftw_plan_r2r_1d(SIZE, m_input.get(), m_output.get(), FFTW_R2HC, FFTW_MEASURE);
    for (int i = 0; i < SIZE; ++i)
        m_window[size_t(i)] = KaiserWindow(i);
}

CScopeAnalyzer::~CScopeAnalyzer() { fftw_destroy_plan(m_plan); }

double CScopeAnalyzer::KaiserWindow(int i)
{
    const double x = double(i) / (SIZE - 1);
    return BesselI0(2 * kBeta * std::sqrt(std::max(0.0, x - x * x))) / BesselI0(kBeta);
}

bool CScopeAnalyzer::Spectrum(const int16_t* s, uint32_t count, uint32_t start, int h, std::vector<POINT32>& trace)
{
    if (!s || uint64_t(start) + 2 * (SIZE - 1) >= count)
        return false;
    double* in = m_input.get();
    double* X = m_output.get();
    for (int i = 0; i < SIZE; ++i)
        in[i] = s[start + 2 * uint32_t(i)] / kFullScale * m_window[size_t(i)];
    fftw_execute(m_plan);
    // Power per bin from the half-complex output, then its level, in place: bin j's real part
    // lies at j, its imaginary part at SIZE - j, which later bins no longer read.
    X[0] = X[0] * X[0];
    for (int j = 1; j < SIZE / 2; ++j)
        X[j] = X[j] * X[j] + X[SIZE - j] * X[SIZE - j];
    X[SIZE / 2] = X[SIZE / 2] * X[SIZE / 2];
    for (int i = 0; i < BINS; ++i)
        X[i] = X[i] != 0 ? 20 * std::log10(std::sqrt(X[i]) / kBinScale) : SILENT_DB;
    Columns(h, trace);
    return true;
}

// Column c shows the loudest of the bins from the first one not yet taken up to the last one
// below (c + 1) step; where that range is empty (more columns than bins) it shows the next bin
// without taking it.
void CScopeAnalyzer::Columns(int h, std::vector<POINT32>& trace) const
{
    const double* dB = m_output.get();
    const int W = int(trace.size());
    const double step = double(BINS) / W;
    const double scale = h / 100.0;
    int next = 0;
    for (int c = 0; c < W; ++c) {
        const int end = std::min(BINS, int(std::ceil((c + 1) * step)));
        double loudest = dB[std::min(next, BINS - 1)];
        for (int k = next + 1; k < end; ++k)
            loudest = std::max(loudest, dB[k]);
        next = std::max(next, end);
        trace[size_t(c)] = {c, -Truncated(scale * loudest)};
    }
}

bool CScopeAnalyzer::Time(const int16_t* s, uint32_t count, uint32_t start, int h, std::vector<POINT32>& trace)
{
    const int64_t W = int64_t(trace.size());
    // The search reads up to s(start + W - 1), the trace from a crossing up to s(start + 3 W - 4).
    if (!s || int64_t(start) + std::max<int64_t>(3 * W - 4, W - 1) >= int64_t(count))
        return false;
    int64_t found = -1;
    for (int64_t p = int64_t(start) + 1; p < int64_t(start) + W - 1; ++p) {
        if (s[p - 1] < 0 && s[p + 1] > 0) {
            found = p;
            break;
        }
    }
    for (int64_t l = 0; l < W; ++l) {
        const int32_t y = found < 0 ? h / 2 : Truncated(s[found + 2 * l] * double(h) / 65536 + h / 2.0);
        trace[size_t(l)] = {int32_t(l), y};
    }
    return true;
}
