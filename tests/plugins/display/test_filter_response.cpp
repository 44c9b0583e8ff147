// The equaliser's design and response, against an independent reference and on its edge cases.
#include "display/FILTERRESPONSE.h"
#include "PythonReference.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <sstream>

namespace {

// Every design and look-up uses this sample rate; DbAt turns hertz into radians per sample with
// it, so 1000 Hz becomes 2π·1000/48000 ≈ 0.1309.
constexpr double kFs = 48000.0;

// The fields go in the same order the reference test writes them: bypass, type, frequency, gain,
// q, order. Bypass is always 0 here, so a bypassed section must be changed afterwards.
EQSECTION Section(int32_t type, float f, float gain, float q, int32_t order)
{
    return EQSECTION{0, type, f, gain, q, order};
}

// Comparing bytes instead of fields means a record that was left untouched still matches even if
// one of its fields is NaN, where == on that field would fail.
bool SameRecord(const EQCOEFFICIENTS& a, const EQCOEFFICIENTS& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The tests compare this value with decibel figures, such as 10·log10(0.5) ≈ −3.0103 for a
// first-order pass at its corner.
double DbAt(const EQCOEFFICIENTS& c, double f) { return FILTERRESPONSE::SectionMagnitude(c, 2 * std::numbers::pi * f / kFs); }

// Every type in both orders, with gain and cut (both branches of the formulas), at a low and a
// middle frequency.
std::vector<EQSECTION> ReferenceCases()
{
    // The loops give 10 types × 2 orders × 2 gains × 2 frequency and q pairs, which is 80
    // sections.
    std::vector<EQSECTION> cases;
    for (int32_t type = 0; type <= 9; ++type)
        for (int32_t order : {1, 2})
            for (float gain : {9.5f, -7.3f})
                for (auto [f, q] : {std::pair{1234.5f, 0.7f}, std::pair{87.3f, 2.3f}})
                    cases.push_back(Section(type, f, gain, q, order));
    return cases;
}

class FilterReferenceGrid : public testing::TestWithParam<int> {};

TEST_P(FilterReferenceGrid, EveryTypeAndOrderMatchesTheReferenceWithin1e6Db)
{
    const int n = GetParam();
    const std::vector<EQSECTION> cases = ReferenceCases();
    std::ostringstream input;
    // Nine significant digits are enough for a float to survive the trip through text to the
    // script unchanged.
    input.precision(9);
    for (const EQSECTION& s : cases)
        input << s.bypass << ' ' << s.type << ' ' << s.frequency << ' ' << s.gain << ' ' << s.q << ' ' << s.order << '\n';
    // The script gets the grid size and the sample rate as arguments, reads one section per input
    // line, and answers one line of n magnitudes per section.
    const std::vector<std::string> lines = FilterReference({"response", std::to_string(n), "48000"}, input.str());
    // If the script cannot run, it answers with fewer lines, and the check stops here with the
    // hint.
    ASSERT_EQ(lines.size(), cases.size()) << "the reference script needs python3 with numpy and scipy";
    for (size_t k = 0; k < cases.size(); ++k) {
        // Each case gets a fresh response, so each reference line is compared with that one
        // section alone.
        FILTERRESPONSE response;
        response.Init(n, kFs);
        response.AddSection(cases[k]);
        std::istringstream expected(lines[k]);
        int compared = 0;
        for (int i = 0; i < n; ++i) {
            double reference = 0;
            ASSERT_TRUE(expected >> reference);
            // Points the reference puts at or below −100 dB are not compared. The check after the
            // loop still needs more than half of the points compared, so for n 300 at least 151.
            if (reference <= -100)
                continue;
            ++compared;
            ASSERT_NEAR(response.Magnitude()[size_t(i)], reference, 1e-6)
                << "type " << cases[k].type << " order " << cases[k].order << " gain " << cases[k].gain << " f "
                << cases[k].frequency << " at point " << i;
        }
        EXPECT_GT(compared, n / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, FilterReferenceGrid, testing::Values(300, 512));

TEST(FilterResponse, GridEndsOneStepShortOf20kHz)
{
    // The figures fit a geometric grid from 20 Hz with ratio 1000^(1/n): 20000 / 1000^(1/300) ≈
    // 19545, and 20000 / 1000^(1/512) ≈ 19732, each within 5 of the expected value.
    for (auto [n, last] : {std::pair{300, 19540.0}, std::pair{512, 19730.0}}) {
        FILTERRESPONSE response;
        response.Init(n, kFs);
        EXPECT_EQ(response.Frequency(0), 20.0);
        EXPECT_NEAR(response.Frequency(n - 1), last, 5.0) << n;
    }
}

TEST(FilterResponse, NoSectionAndFlatSectionsLieOn150)
{
    FILTERRESPONSE response;
    response.Init(300, kFs);
    for (const auto& point : response.Points())
        EXPECT_EQ(point.y, 150);
    // PEQ at 0 dB, a shelf of order 0 (never designed: unity) and a bypassed high-pass.
    response.AddSection(Section(EQSECTION::PEQ, 100, 0, 0.4f, 0));
    response.AddSection(Section(EQSECTION::LOSHELV, 100, 12, 1, 0));
    EQSECTION bypassed = Section(EQSECTION::HIPASS, 5000, 0, 0.7f, 2);
    // The bypass is set after Section has built the record, because Section always writes 0 there.
    bypassed.bypass = 1;
    response.AddSection(bypassed);
    for (size_t i = 0; i < response.Points().size(); ++i) {
        // Each point's x is its index on the grid, and y 150 is the flat line.
        EXPECT_EQ(response.Points()[i].x, int(i));
        EXPECT_EQ(response.Points()[i].y, 150);
    }
}

TEST(FilterResponse, PeakAndFirstOrderPassesAtTheirFrequency)
{
    FILTERRESPONSE response;
    response.Init(300, kFs);
    // A peak gives its full gain at its centre. A first-order pass is at half power at its corner,
    // which is 10·log10(0.5) ≈ −3.01 dB.
    response.AddSection(Section(EQSECTION::PEQ, 1000, 12, 0.4f, 1));
    response.AddSection(Section(EQSECTION::HIPASS, 3000, 0, 1, 1));
    response.AddSection(Section(EQSECTION::LOPASS, 200, 0, 1, 1));
    EXPECT_NEAR(DbAt(response.Coefficients(0), 1000), 12.0, 1e-6);
    EXPECT_NEAR(DbAt(response.Coefficients(1), 3000), 10 * std::log10(0.5), 1e-9);
    EXPECT_NEAR(DbAt(response.Coefficients(2), 200), 10 * std::log10(0.5), 1e-9);
}

TEST(FilterResponse, BypassToggledTwiceRestoresTheCurveExactly)
{
    FILTERRESPONSE response;
    response.Init(512, kFs);
    response.AddSection(Section(EQSECTION::PEQ, 212, 12, 17, 1));
    response.AddSection(Section(EQSECTION::HISHELV, 4000, -5, 1, 2));
    const auto points = response.Points();
    const auto magnitude = response.Magnitude();
    // Section(0) hands out the section to change in place. The points only follow once Recompute
    // is called.
    response.Section(0).bypass = 1;
    response.Recompute();
    EXPECT_NE(response.Points()[100].y, points[100].y);
    response.Section(0).bypass = 0;
    response.Recompute();
    // This is exact equality, not a tolerance: designing again from the same sections must give
    // bit-identical magnitudes.
    EXPECT_EQ(response.Magnitude(), magnitude);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(response.Points()[i].y, points[i].y) << i;
}

// A change the formulas cannot design keeps the record the section had; the impossible values
// are traced, an unknown type or order is not.
TEST(FilterResponse, UndesignableChangesKeepThePreviousRecord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The change is a captureless lambda held as a function pointer, so it cannot capture the
    // local NaN; it gets the NaN as its second argument instead.
    struct Case {
        const char* what;
        void (*change)(EQSECTION&, float);
        bool traced;
    };
    const Case cases[] = {
        {"q 0", [](EQSECTION& s, float) { s.q = 0; }, true},
        {"q negative", [](EQSECTION& s, float) { s.q = -1; }, true},
        {"f at fs/2", [](EQSECTION& s, float) { s.frequency = 24000; }, true},
        {"f above fs/2", [](EQSECTION& s, float) { s.frequency = 30000; }, true},
        {"f 0", [](EQSECTION& s, float) { s.frequency = 0; }, true},
        {"f NaN", [](EQSECTION& s, float nan) { s.frequency = nan; }, true},
        {"gain NaN", [](EQSECTION& s, float nan) { s.gain = nan; }, true},
        {"q NaN", [](EQSECTION& s, float nan) { s.q = nan; }, true},
        {"type 10", [](EQSECTION& s, float) { s.type = 10; }, false},
        {"low-pass of order 0", [](EQSECTION& s, float) { s.type = EQSECTION::LOPASS, s.order = 0; }, false},
    };
    // Each case starts from a fresh, valid second-order peak at 2000 Hz, +3 dB, q 0.9.
    for (const Case& c : cases) {
        FILTERRESPONSE response;
        response.Init(300, kFs);
        response.AddSection(Section(EQSECTION::PEQ, 2000, 3, 0.9f, 2));
        const EQCOEFFICIENTS before = response.Coefficients(0);
        const auto points = response.Points();
        // The collector is made only after the valid section is added, so that section's design is
        // not among the traces checked.
        TraceCollector trace;
        c.change(response.Section(0), nan);
        response.Recompute();
        EXPECT_TRUE(SameRecord(response.Coefficients(0), before)) << c.what;
        for (size_t i = 0; i < points.size(); ++i)
            ASSERT_EQ(response.Points()[i].y, points[i].y) << c.what << " at " << i;
        EXPECT_EQ(!trace.lines().empty(), c.traced) << c.what;
    }
}

TEST(FilterResponse, QIsNotNeededWhereTheTypeDoesNotUseIt)
{
    FILTERRESPONSE response;
    response.Init(300, kFs);
    // A shelf and a first-order high-pass are both given q 0. At 5 Hz, far below the shelf's 200
    // Hz, the shelf is expected to give its full 6 dB.
    response.AddSection(Section(EQSECTION::LOSHELV, 200, 6, 0, 2));
    response.AddSection(Section(EQSECTION::HIPASS, 200, 0, 0, 1));
    EXPECT_NEAR(DbAt(response.Coefficients(0), 5), 6.0, 0.01);
    EXPECT_NEAR(DbAt(response.Coefficients(1), 200), 10 * std::log10(0.5), 1e-9);
}

}  // namespace
