/*
 * Computes the summed dB response of all sections on the grid that Init makes. Init caches the sin
 * and cos of w and 2w for every point. Recompute then only has to design each section with
 * DesignSection, add its magnitude at every point and convert the sums to screen points. Before
 * Init the vectors are empty, and Recompute yields no points.
 */
#include "display/FILTERRESPONSE.h"

#include "display/DesignSection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int kZeroDbY = 150;
constexpr double kUnitsPerDb = 10.0;

// |N/D|^2 in dB with N = b0 e^2jw + b1 e^jw + b2 and D = e^2jw + a1 e^jw + a2.
double MagnitudeDb(const EQCOEFFICIENTS& c, double sinW, double sin2W, double cosW, double cos2W)
{
    const double nr = c.b0 * cos2W + c.b1 * cosW + c.b2;
    const double ni = c.b0 * sin2W + c.b1 * sinW;
    const double dr = cos2W + c.a1 * cosW + c.a2;
    const double di = sin2W + c.a1 * sinW;
    // N and D are the polynomials of H multiplied by e^2jw, which leaves their magnitude ratio
    // unchanged; 10 log10 of the squared ratio equals 20 log10 |H|.
    return 10.0 * std::log10((nr * nr + ni * ni) / (dr * dr + di * di));
}

// y = 150 - 10 dB truncated toward zero; a magnitude beyond the int range stays on its edge.
int32_t ScreenY(double magnitude)
{
    // Example: +3 dB gives 150 - 30 = 120. A zero of N gives minus infinity dB, so y is plus
    // infinity and ends at the int32 maximum.
    const double y = kZeroDbY - kUnitsPerDb * magnitude;
    if (std::isnan(y))
        return kZeroDbY;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(y, lowest, highest));
}

}  // namespace

void FILTERRESPONSE::Init(int n, double fs)
{
    m_n = std::max(n, 0);
    m_fs = fs;
    const size_t count = size_t(m_n);
    m_sinW.resize(count);
    m_sin2W.resize(count);
    m_cosW.resize(count);
    m_cos2W.resize(count);
    m_magnitude.assign(count, 0.0);
    m_phase.assign(count, 0.0);
    m_points.resize(count);
    for (int i = 0; i < m_n; ++i) {
        const double w = 2.0 * std::numbers::pi * Frequency(i) / m_fs;
        m_sinW[size_t(i)] = std::sin(w);
        m_sin2W[size_t(i)] = std::sin(2.0 * w);
        m_cosW[size_t(i)] = std::cos(w);
        m_cos2W[size_t(i)] = std::cos(2.0 * w);
        m_points[size_t(i)] = {i, kZeroDbY};
    }
}

// With n = 300, point 0 is 20 Hz, point 100 is 200 Hz, and the last point, 299, stays just below
// 20 kHz.
double FILTERRESPONSE::Frequency(int i) const { return 20.0 * std::pow(10.0, 3.0 * i / m_n); }

void FILTERRESPONSE::AddSection(const EQSECTION& section)
{
    m_sections.push_back(section);
    m_coefficients.resize(m_sections.size());
    Recompute();
}

void FILTERRESPONSE::Recompute()
{
    // Cleared first because every section adds its dB on top.
    std::fill(m_magnitude.begin(), m_magnitude.end(), 0.0);
    for (size_t k = 0; k < m_sections.size(); ++k) {
        DesignSection(&m_sections[k], &m_coefficients[k], float(m_fs));
        const EQCOEFFICIENTS& c = m_coefficients[k];
        for (size_t i = 0; i < m_magnitude.size(); ++i)
            m_magnitude[i] += MagnitudeDb(c, m_sinW[i], m_sin2W[i], m_cosW[i], m_cos2W[i]);
    }
    for (size_t i = 0; i < m_points.size(); ++i)
        m_points[i] = {int32_t(i), ScreenY(m_magnitude[i])};
}

double FILTERRESPONSE::SectionMagnitude(const EQCOEFFICIENTS& c, double w)
{
    return MagnitudeDb(c, std::sin(w), std::sin(2.0 * w), std::cos(w), std::cos(2.0 * w));
}
