#pragma once
// What the scope display computes from a sample buffer, without any window: the spectrum of 1024
// windowed samples (every second one) as the loudest bin per screen column, or a time trace
// triggered on a rising zero crossing. The transform's plan is made once, with measuring, and
// reused for every buffer.

#include <fftw3.h>

#include <cstdint>
#include <memory>
#include <vector>

class CScopeAnalyzer {
public:
    static constexpr int SIZE = 1024;  // transform length
    static constexpr int BINS = 511;   // bins shown: 0 .. 510
    static constexpr double SILENT_DB = -100.0;

    struct POINT32 {
        int32_t x;
        int32_t y;
    };

    CScopeAnalyzer();
    ~CScopeAnalyzer();
    CScopeAnalyzer(const CScopeAnalyzer&) = delete;
    CScopeAnalyzer& operator=(const CScopeAnalyzer&) = delete;

    // The Kaiser window for beta 5 with I0 cut after nine terms.
    static double KaiserWindow(int i);

    // Spectrum of s(start), s(start + 2), .. s(start + 2046) into the trace: y(c) = -(h / 100)
    // times the loudest bin of column c, so 0 dB is the top edge and -100 dB the bottom edge.
    // False, trace untouched, when `count` does not cover the samples read.
    bool Spectrum(const int16_t* s, uint32_t count, uint32_t start, int h, std::vector<POINT32>& trace);
    // Time trace from the first rising zero crossing after `start`: positive samples below the
    // middle line; a flat middle line without a crossing. False, trace untouched, when `count`
    // does not cover the samples the trace may read.
    static bool Time(const int16_t* s, uint32_t count, uint32_t start, int h, std::vector<POINT32>& trace);

    // The level of each bin in dB after the latest spectrum.
    const double* Decibels() const { return m_output.get(); }

private:
    struct FftwFree {
        void operator()(double* p) const { fftw_free(p); }
    };
    using Buffer = std::unique_ptr<double[], FftwFree>;

    void Columns(int h, std::vector<POINT32>& trace) const;

    Buffer m_input;
    Buffer m_output;
    std::vector<double> m_window;
    fftw_plan m_plan = nullptr;
};
