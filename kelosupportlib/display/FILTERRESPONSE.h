#pragma once
// The magnitude response of a small equaliser over a fixed logarithmic frequency grid, as screen
// points: 0 dB at y = 150, 10 units per dB, gain upwards. The grid is made once (Init);
// Recompute designs every section again and allocates nothing.

#include "display/EQSECTION.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FILTERRESPONSE {
public:
    struct POINT32 {
        int32_t x;
        int32_t y;
    };

    // The grid: n points from 20 Hz upwards, n steps per three decades, at sample rate fs.
    void Init(int n, double fs);
    // Appends a section (with the unity record until it is designed) and recomputes.
    void AddSection(const EQSECTION& section);
    // Designs every section again and rebuilds the magnitude and the points.
    void Recompute();

    int PointCount() const { return m_n; }
    double SampleRate() const { return m_fs; }
    int SectionCount() const { return int(m_sections.size()); }
    // A stored section; change it in place, then Recompute.
    EQSECTION& Section(int index) { return m_sections.at(size_t(index)); }
    const EQSECTION& Section(int index) const { return m_sections.at(size_t(index)); }
    const EQCOEFFICIENTS& Coefficients(int index) const { return m_coefficients.at(size_t(index)); }
    // The grid point's frequency in Hz.
    double Frequency(int i) const;
    const std::vector<double>& Magnitude() const { return m_magnitude; }
    const std::vector<POINT32>& Points() const { return m_points; }

    // The magnitude in dB of one designed section at angular frequency w (radians per sample).
    static double SectionMagnitude(const EQCOEFFICIENTS& c, double w);

private:
    int m_n = 0;
    double m_fs = 48000.0;
    std::vector<EQSECTION> m_sections;
    std::vector<EQCOEFFICIENTS> m_coefficients;
    std::vector<double> m_sinW, m_sin2W, m_cosW, m_cos2W;
    std::vector<double> m_magnitude;
    std::vector<double> m_phase;
    std::vector<POINT32> m_points;
};
