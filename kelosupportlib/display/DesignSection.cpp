/*
 * Turns one EQSECTION into filter coefficients. TermsOf derives the shared quantities, kDesigns
 * picks the formula by type and order, and DesignSection checks the inputs before the design and
 * the result after it. The record is written only when both checks pass. In the peak and shelf
 * formulas, boost and cut take separate branches.
 */
#include "display/DesignSection.h"

#include "basalt.h"

#include <cmath>
#include <numbers>

namespace {

// The constants of the formulas as the devices use them.
constexpr double kGainToV = 0.115129254;          // exp(g k) = 10^(g/20)
// Example: g = 6 dB gives V = exp(0.6908) ≈ 1.995 and A = exp(0.3454) ≈ 1.413.
constexpr double kGainToA = 0.057564627324851;    // exp(g k) = 10^(g/40)
constexpr double kR2 = 1.414213562;
constexpr double kTwoR2 = 2.828427124;
constexpr double kPeakG = 3.98107170553497;
constexpr double kPeakGInverse = 0.251188643150958;

// What the formulas of one section are made of.
struct Terms {
    double f, g, q, fs;
    double K, V, A, c, s, w0;
    double Qc;  // Q' = q cos(pi f / fs)
};

Terms TermsOf(const EQSECTION& section, float fs)
{
    Terms t{};
    t.f = section.frequency;
    t.g = section.gain;
    t.q = section.q;
    t.fs = fs;
    // Example: f = 1000 and fs = 48000 give half ≈ 0.0654 and K = tan(half) ≈ 0.0655; w0 is twice
    // half.
    const double half = std::numbers::pi * t.f / t.fs;
    t.K = std::tan(half);
    t.V = std::exp(t.g * kGainToV);
    t.A = std::exp(t.g * kGainToA);
    t.c = std::cos(half);
    t.s = std::sin(half);
    t.w0 = 2.0 * std::numbers::pi * t.f / t.fs;
    t.Qc = t.q * t.c;
    return t;
}

// The peak sections 0 and 6 share their form; only P and R differ.
EQCOEFFICIENTS PeakForm(double K, double P, double R)
{
    // a1 equals b1 because the numerator and denominator share 2(K² - 1) / D. When P equals R, as
    // at 0 dB in Peq, b0 is 1, b1 is a1 and b2 is a2, so the section passes the signal unchanged.
    const double D = 1 + R * K + K * K;
    EQCOEFFICIENTS r;
    r.b0 = (1 + P * K + K * K) / D;
    r.b1 = 2 * (K * K - 1) / D;
    r.b2 = (1 - P * K + K * K) / D;
    r.a1 = r.b1;
    r.a2 = (1 - R * K + K * K) / D;
    return r;
}

EQCOEFFICIENTS Peq(const Terms& t)
{
    // A boost raises P above R by the factor V; a cut instead raises R above P by the factor 1 /
    // V.
    if (t.V >= 1)
        return PeakForm(t.K, t.V / t.Qc, 1 / t.Qc);
    return PeakForm(t.K, 1 / t.Qc, 1 / (t.Qc * t.V));
}

EQCOEFFICIENTS Peak6(const Terms& t)
{
    if (t.V >= 1)
        return PeakForm(t.K, kPeakG / t.Qc, kPeakG / (t.Qc * t.V));
    return PeakForm(t.K, t.V / (t.Qc * kPeakGInverse), 1 / (t.Qc * kPeakGInverse));
}

EQCOEFFICIENTS Peak7(const Terms& t)
{
    const double alpha = t.A * std::sin(t.w0) / (2 * t.Qc);
    const double d = alpha / t.A + 1;
    EQCOEFFICIENTS r;
    r.b0 = (1 + alpha * t.A) / d;
    r.b1 = -2 * std::cos(t.w0) / d;
    r.b2 = (1 - alpha * t.A) / d;
    r.a1 = r.b1;
    r.a2 = (1 - alpha / t.A) / d;
    return r;
}

EQCOEFFICIENTS BandPass8(const Terms& t)
{
    // BandPass8 and BandStop9 use q itself, not Q', with s = sin(pi f / fs).
    const double u = t.q + t.s;
    EQCOEFFICIENTS r;
    r.b0 = t.V * t.s / u;
    r.b1 = 0;
    // b1 = 0 and b2 = -b0 put zeros at z = 1 and z = -1, so the band pass has no gain at DC or at
    // fs/2.
    r.b2 = -r.b0;
    r.a1 = -2 * t.q * std::cos(t.w0) / u;
    r.a2 = (t.q - t.s) / u;
    return r;
}

EQCOEFFICIENTS BandStop9(const Terms& t)
{
    const double u = t.q + t.s;
    EQCOEFFICIENTS r;
    r.b0 = t.q * t.V / u;
    r.b1 = -2 * t.q * t.V * std::cos(t.w0) / u;
    r.b2 = r.b0;
    r.a1 = -2 * t.q * std::cos(t.w0) / u;
    r.a2 = (t.q - t.s) / u;
    return r;
}

EQCOEFFICIENTS LowShelf1(const Terms& t)
{
    const double K = t.K, V = t.V;
    EQCOEFFICIENTS r;
    // Only b0, b1 and a1 are set. In either branch the DC gain (b0 + b1) / (1 + a1) comes out as
    // exactly V, and the gain at fs/2 as 1. The boost moves the pole (K / V), the cut the zero (V
    // K).
    if (V >= 1) {
        r.b0 = (K + 1) / (K / V + 1);
        r.b1 = (K - 1) / (K / V + 1);
        r.a1 = (K / V - 1) / (K / V + 1);
    } else {
        r.b0 = (V * K + 1) / (K + 1);
        r.b1 = (V * K - 1) / (K + 1);
        r.a1 = (K - 1) / (K + 1);
    }
    return r;
}

EQCOEFFICIENTS HighShelf1(const Terms& t)
{
    const double K = t.K, V = t.V;
    EQCOEFFICIENTS r;
    if (V >= 1) {
        r.b0 = V * (K + 1) / (V * K + 1);
        r.b1 = V * (K - 1) / (V * K + 1);
        r.a1 = (V * K - 1) / (V * K + 1);
    } else {
        r.b0 = (K + V) / (K + 1);
        r.b1 = (K - V) / (K + 1);
        r.a1 = (K - 1) / (K + 1);
    }
    return r;
}

EQCOEFFICIENTS LowShelf2(const Terms& t)
{
    // u shapes the zeros and v the poles. The DC gain u² / v² comes out as V in both branches.
    const double u = t.V >= 1 ? t.K : std::sqrt(t.V) * t.K;
    const double v = t.V >= 1 ? t.K / std::sqrt(t.V) : t.K;
    const double D = 1 + kR2 * v + v * v;
    EQCOEFFICIENTS r;
    r.b0 = (1 + kR2 * u + u * u) / D;
    r.b1 = 2 * (u * u - 1) / D;
    r.b2 = (1 - kR2 * u + u * u) / D;
    r.a1 = 2 * (v * v - 1) / D;
    r.a2 = (1 - kR2 * v + v * v) / D;
    return r;
}

EQCOEFFICIENTS HighShelf2(const Terms& t)
{
    const double u = t.V >= 1 ? t.K : t.K / std::sqrt(t.V);
    const double v = t.V >= 1 ? std::sqrt(t.V) * t.K : t.K;
    const double D = 1 + kR2 * v + v * v;
    EQCOEFFICIENTS r;
    r.b0 = t.V * (1 + kR2 * u + u * u) / D;
    r.b1 = 2 * t.V * (u * u - 1) / D;
    r.b2 = t.V * (1 - kR2 * u + u * u) / D;
    r.a1 = 2 * (v * v - 1) / D;
    r.a2 = (D - kTwoR2 * v) / D;
    return r;
}

EQCOEFFICIENTS HighPass1(const Terms& t)
{
    EQCOEFFICIENTS r;
    r.a1 = (t.K - 1) / (t.K + 1);
    r.b0 = 1 / (t.K + 1);
    // b1 = -b0 places the zero at DC, and the gain at fs/2 is 1.
    r.b1 = -r.b0;
    return r;
}

EQCOEFFICIENTS LowPass1(const Terms& t)
{
    EQCOEFFICIENTS r;
    r.a1 = (t.K - 1) / (t.K + 1);
    r.b0 = t.K / (t.K + 1);
    // b1 = b0 places the zero at fs/2, and the DC gain, 2K/(K+1) divided by 2K/(K+1), is 1.
    r.b1 = r.b0;
    return r;
}

// The second-order passes share their poles' denominator and a1; each forms a2 in its own way.
// Their double zero lies at z = 1 for the high pass (zero = -1) and at z = -1 for the low pass
// (zero = 1), scaled for unity gain where the pass is open.
double PassDenominator(const Terms& t) { return 1 + t.K / t.q + t.K * t.K; }

EQCOEFFICIENTS Pass2(double D, double a2, double zero, const Terms& t)
{
    EQCOEFFICIENTS r;
    r.a1 = 2 * (t.K * t.K - 1) / D;
    r.a2 = a2;
    r.b0 = (1 + zero * r.a1 + r.a2) / 4;
    r.b1 = zero * 2 * r.b0;
    r.b2 = r.b0;
    return r;
}

EQCOEFFICIENTS HighPass2(const Terms& t)
{
    const double D = PassDenominator(t);
    return Pass2(D, (1 - t.K / t.q + t.K * t.K) / D, -1, t);
}

EQCOEFFICIENTS LowPass2(const Terms& t)
{
    const double D = PassDenominator(t);
    // D - 2K/q equals 1 - K/q + K², the same a2 as the high pass.
    return Pass2(D, (D - 2 * t.K / t.q) / D, 1, t);
}

EQCOEFFICIENTS AllPass1(const Terms& t)
{
    EQCOEFFICIENTS r;
    r.a1 = (t.K - 1) / (t.K + 1);
    // The numerator mirrors the denominator (b0 = a1, b1 = 1), which keeps the magnitude at 1 at
    // every frequency.
    r.b0 = r.a1;
    r.b1 = 1;
    return r;
}

EQCOEFFICIENTS AllPass2(const Terms& t)
{
    const float qc = float(t.Qc);  // Q' in single precision, as the devices form it
    const double L = 1 / double(qc);
    const double K = t.K;
    const double D = 1 + L * K + K * K;
    EQCOEFFICIENTS r;
    r.a1 = 2 * (K * K - 1) / D;
    r.a2 = (1 - L * K + K * K) / D;
    r.b0 = r.a2;
    r.b1 = r.a1;
    r.b2 = 1;
    return r;
}

using Design = EQCOEFFICIENTS (*)(const Terms&);

struct TypeDesign {
    Design first;   // order 1
    Design second;  // order 2
    bool usesQ;     // whether q divides in some order
};

// Per type 0 .. 9; the peak types ignore the order.
constexpr TypeDesign kDesigns[] = {
    {Peq, Peq, true},
    {LowShelf1, LowShelf2, false},
    {HighShelf1, HighShelf2, false},
    {HighPass1, HighPass2, true},
    {LowPass1, LowPass2, true},
    {AllPass1, AllPass2, true},
    {Peak6, Peak6, true},
    {Peak7, Peak7, true},
    {BandPass8, BandPass8, true},
    {BandStop9, BandStop9, true},
};

// PEQ and every type above ALLPASS are peak forms, whose order is never checked.
bool IsPeakType(int32_t type) { return type == EQSECTION::PEQ || type > EQSECTION::ALLPASS; }

bool Finite(const EQCOEFFICIENTS& r)
{
    return std::isfinite(r.a1) && std::isfinite(r.a2) && std::isfinite(r.b0) && std::isfinite(r.b1) &&
           std::isfinite(r.b2);
}

}  // namespace

void DesignSection(const EQSECTION* section, EQCOEFFICIENTS* coefficients, float fs)
{
    if (section->bypass) {
        *coefficients = EQCOEFFICIENTS{};
        return;
    }
    // This check comes before kDesigns is indexed, whose rows are the types in order.
    if (section->type < 0 || section->type > EQSECTION::LAST_TYPE)
        return;
    if (!IsPeakType(section->type) && section->order != 1 && section->order != 2)
        return;
    const TypeDesign& design = kDesigns[section->type];
    const Terms terms = TermsOf(*section, fs);
    // q is checked only where it divides: always for the peak types, and only at order 2 for the
    // other types that use q, since HighPass1, LowPass1 and AllPass1 ignore it.
    const bool qUsed = design.usesQ && (IsPeakType(section->type) || section->order == 2);
    // Written as negations so that a NaN frequency or q is refused too; f = fs/2 would make K =
    // tan(pi/2) unbounded.
    if (!(terms.f > 0 && terms.f < terms.fs / 2) || (qUsed && !(terms.q > 0))) {
        TRACE("EQ section (type %d, %g Hz, q %g) cannot be designed at %g Hz; kept as it was\n",
              int(section->type), terms.f, terms.q, terms.fs);
        return;
    }
    const EQCOEFFICIENTS designed = (section->order == 1 ? design.first : design.second)(terms);
    // Catches results that passed the checks but still overflow or divide by zero, such as a gain
    // so large that exp makes V infinite.
    if (!Finite(designed)) {
        TRACE("EQ section (type %d, %g Hz, %g dB) gives no finite coefficients; kept as it was\n",
              int(section->type), terms.f, terms.g);
        return;
    }
    *coefficients = designed;
}
