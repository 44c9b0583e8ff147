// The scope's spectrum on its own: a bin's level against the independent reference, and columns
// wider than the bins.
#include "display/CScopeAnalyzer.h"
#include "PythonReference.h"
#include "ScopeSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(ScopeAnalyzer, FullScaleSineOnABinPeaksAtTheWindowsLevel)
{
    const std::vector<std::string> reference = FilterReference({"sine", "40"});
    ASSERT_EQ(reference.size(), 1u) << "the reference script needs python3 with numpy";
    const double level = std::stod(reference[0]);
    EXPECT_NEAR(level, -5.3, 0.05);

    CScopeAnalyzer analyzer;
    std::vector<CScopeAnalyzer::POINT32> columns(511);
    const std::vector<int16_t> sine = ScopeSine(40, 2048);
    ASSERT_TRUE(analyzer.Spectrum(sine.data(), uint32_t(sine.size()), 0, 150, columns));
    EXPECT_NEAR(analyzer.Decibels()[40], level, 1e-9);
}

// Wider than 511 columns: a column whose bin range is empty shows the next bin without taking it.
TEST(ScopeAnalyzer, ColumnsBeyondTheBinsRepeatTheirNeighbours)
{
    const std::vector<int16_t> sine = ScopeSine(40, 2048);
    CScopeAnalyzer analyzer;
    std::vector<CScopeAnalyzer::POINT32> perBin(511), doubled(1022);
    ASSERT_TRUE(analyzer.Spectrum(sine.data(), 2048, 0, 1000, perBin));
    ASSERT_TRUE(analyzer.Spectrum(sine.data(), 2048, 0, 1000, doubled));
    for (size_t c = 0; c < doubled.size(); ++c)
        ASSERT_EQ(doubled[c].y, perBin[std::min<size_t>((c + 1) / 2, 510)].y) << c;
}

}  // namespace
