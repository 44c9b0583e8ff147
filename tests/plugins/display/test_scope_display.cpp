// The scope display on a page, fed by a fake producer of sample buffers: spectrum and time trace,
// its keywords, and the EQ curve it shows with the library's display picture. The spectrum alone
// is tested in test_scope_analyzer.cpp.
#include "ControlPage.h"
#include "display/IDISPLAYPROPERTIES.h"
#include "KeloBitmap.h"
#include "PythonReference.h"
#include "ScopeSine.h"
#include "TallWindow.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Each column is one bin of the spectrum.
constexpr int kWidth = 511;  // one column per bin
// With 150/100 = 1.5, a level of −5.3 dB gives 1.5 × −5.3 = −7.95, which truncates to −7, so the
// expected y tests the truncation.
constexpr int kHeight = 150;  // h / 100 is not whole

// A producer outside the system: answers "samples" gets (data type 37) with its buffer.
class FakeProducer : public HOSTINFO {
public:
    // The name matches the connection Gen.samples that the page loads.
    explicit FakeProducer(const char* name) { SetName(name); }
    // A look-up answers row 1 for "samples" and 0 for anything else, returning 1 either way. A get
    // is counted only when it is for row 1 with the samples type; it hands out a pointer into
    // samples, which stays valid until the next Fill.
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND) {
            request->dwIndex = strcmp(static_cast<const char*>(request->pValue), "samples") == 0 ? 1 : 0;
            return 1;
        }
        if (request->dwOperation != REQ_GET || request->dwIndex != 1 || request->dwType != TYPE_SAMPLES)
            return 0;
        ++requests;
        auto* buffer = static_cast<SAMPLEBUFFER*>(request->pValue);
        // The count can be set apart from the buffer size to claim fewer samples than are really
        // there.
        buffer->count = count;
        buffer->samples = samples.data();
        // When answer is false, the buffer is still filled in, but the return of 0 reports no
        // result.
        return answer ? 1 : 0;
    }
    void Fill(std::vector<int16_t> values)
    {
        samples = std::move(values);
        count = uint32_t(samples.size());
    }

    std::vector<int16_t> samples;
    uint32_t count = 0;
    bool answer = true;
    int requests = 0;
};

class ScopeDisplay : public ControlPage {
protected:
    void SetUp() override
    {
        // The picture has to exist on disk before the page is set up and loaded.
        if (withPicture) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            ASSERT_TRUE(picture.save(QString::fromStdString(folder.file("Controls/Display.bmp")), "BMP"));
        }
        ControlPage::SetUp();
        Load("control=0x00000000 IDISPLAY \"Scope1\" 0x50000000 10,10," + std::to_string(kWidth) + "x" +
             std::to_string(kHeight) + "\nScope1*connection=Gen.samples");
        HOSTINFO* object = Object("Scope1");
        ASSERT_NE(object, nullptr) << testing::PrintToString(trace.lines());
        ASSERT_EQ(SendMessage(Window("Scope1"), WM_APP_CONTROLKIND, 0, 0), 5) << "a scope display";
        scope = static_cast<IDISPLAYPROPERTIES*>(object);
        // The producer is added under the root so that the connection can reach it. TearDown
        // removes it before the page goes away.
        a_InitializeHostinfo(nullptr, &producer, &root);
        ASSERT_TRUE(a_AddHostinfo(&root, &producer));
    }
    void TearDown() override
    {
        a_RemoveHostinfo(&root, &producer);
        ControlPage::TearDown();
    }

    // One timer tick after the interval has passed.
    void Tick()
    {
        // A request needs more than the 25 ms interval to have passed, so one tick here is 26 ms.
        ticks.advance(26);
        SendMessage(Window("Scope1"), WM_TIMER, 0, 0);
    }
    std::vector<int32_t> Ys() const
    {
        std::vector<int32_t> ys;
        for (const auto& point : scope->TracePoints())
            ys.push_back(point.y);
        return ys;
    }
    long Set(const std::string& keyword, const std::string& value)
    {
        const std::string line = keyword + "=" + value;
        return scope->OnLoad(0, reinterpret_cast<long>(line.c_str()));
    }
    // The keyword's row, as the control answers a look-up.
    int Find(const char* keyword)
    {
        // The look-up writes the row into dwIndex, or 0 when the keyword is missing.
        REQUESTITEM find{REQ_FIND, 0, TYPE_TEXT, 0, const_cast<char*>(keyword)};
        scope->OnMessage(0, reinterpret_cast<long>(&find));
        return int(find.dwIndex);
    }
    std::string Get(const char* keyword)
    {
        std::string value;
        a_GetObjectText(scope, keyword, value);
        return value;
    }
    QImage Picture() { return Window("Scope1")->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    bool withPicture = false;
    ManualTickSource ticks{1000};
    FakeProducer producer{"Gen"};
    IDISPLAYPROPERTIES* scope = nullptr;
};

class ScopeDisplayWithPicture : public ScopeDisplay {
protected:
    void SetUp() override
    {
        // This flag must be set before the base SetUp, because that is where the picture is
        // written.
        withPicture = true;
        ScopeDisplay::SetUp();
    }
};

TEST_F(ScopeDisplay, StartsInSpectrumModeAndTakesItsKeywords)
{
    EXPECT_EQ(Get("fft"), "fft");
    EXPECT_EQ(SendMessage(Window("Scope1"), WM_APP_CONTROLKIND, 0, 0), 5);
    EXPECT_EQ(Set("fft", "time"), 1);
    EXPECT_EQ(Get("fft"), "time");
    EXPECT_EQ(Set("fft", "x"), 0) << "refused";
    EXPECT_EQ(Get("fft"), "time");
    // "fast" is taken as the spectrum mode, just as "t" is taken as time in a later test.
    EXPECT_EQ(Set("fft", "fast"), 1);
    EXPECT_EQ(Get("fft"), "fft");
    // The filename is refused and keeps its default.
    EXPECT_EQ(Set("filename", "other.wav"), 0);
    EXPECT_EQ(Get("filename"), ".\\Temp\\wave.wav");
    EXPECT_EQ(Get("interval"), "25");
    // The halving look-up: the first and the last keyword, and a miss above the last.
    EXPECT_EQ(Find("connection"), 1);
    EXPECT_EQ(Find("layer"), 5);
    trace.clear();
    // "level" sorts after "layer", the last keyword, so the halving look-up has to miss above its
    // top row.
    EXPECT_EQ(Find("level"), 0);
    EXPECT_TRUE(trace.contains("Display Keyword not found: level")) << testing::PrintToString(trace.lines());
}

TEST_F(ScopeDisplay, FullScaleSineOnABinPeaksAtTheWindowsLevel)
{
    const std::vector<std::string> reference = FilterReference({"sine", "40"});
    ASSERT_EQ(reference.size(), 1u) << "the reference script needs python3 with numpy";
    const double level = std::stod(reference[0]);

    producer.Fill(ScopeSine(40, 4096));
    Tick();
    ASSERT_EQ(producer.requests, 1);
    const std::vector<int32_t> ys = Ys();
    // A level of about −5.3 dB gives −trunc(1.5 × −5.3) = 7 pixels below the top.
    EXPECT_EQ(ys[40], -int32_t(std::trunc(kHeight / 100.0 * level)));
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), ys[40]) << "the sine's column is the loudest";
}

TEST_F(ScopeDisplay, ZerosLieOnTheBottomEdgeOrTheMiddleLine)
{
    producer.Fill(std::vector<int16_t>(4096, 0));
    Tick();
    // At −100 dB, −trunc(1.5 × −100) = 150, which is the bottom edge.
    EXPECT_EQ(Ys(), std::vector<int32_t>(kWidth, kHeight)) << "-100 dB in every column";
    ASSERT_EQ(Set("fft", "time"), 1);
    Tick();
    EXPECT_EQ(Ys(), std::vector<int32_t>(kWidth, kHeight / 2));
    // Without the display picture the trace is painted: a white middle line on black.
    const QImage picture = Picture();
    // The middle row of the picture is white and a quarter of the way down is black.
    EXPECT_EQ(picture.pixel(100, kHeight / 2) & 0xffffff, 0xffffffu);
    EXPECT_EQ(picture.pixel(100, kHeight / 4) & 0xffffff, 0u);
}

TEST_F(ScopeDisplay, AWindowTallerThanAnyPictureIsStillDrawn)
{
    ASSERT_EQ(Set("fft", "time"), 1);
    const QImage top = TopOfTallWindow(Window("Scope1"), 40);
    EXPECT_EQ(top.pixel(1, 1) & 0xffffff, 0u) << "black above the trace";
}

TEST_F(ScopeDisplay, TimeTraceStartsAtTheRisingZeroCrossing)
{
    ASSERT_EQ(Set("fft", "t"), 1);
    std::vector<int16_t> s(2048, 1000);
    std::fill(s.begin(), s.begin() + 10, -100);
    s[10] = 0;  // s(9) < 0 < s(11): the crossing is at 10
    s[12] = 30000;
    producer.Fill(s);
    Tick();
    const std::vector<int32_t> ys = Ys();
    // The trace starts at sample 10, which is 0 and lands on 75. The next point is sample 12:
    // 30000 × 150/65536 + 75 ≈ 143.7, which gives 143. Sample 14 is 1000, which gives 77.
    EXPECT_EQ(ys[0], kHeight / 2);
    EXPECT_EQ(ys[1], int32_t(30000.0 * kHeight / 65536 + kHeight / 2.0)) << "every second sample";
    EXPECT_EQ(ys[2], int32_t(1000.0 * kHeight / 65536 + kHeight / 2.0));
}

// The samples are read only where the producer's count covers them; the count before a request
// sets where the next read starts (half of it).
TEST_F(ScopeDisplay, SamplesTheCountDoesNotCoverLeaveTheTraceAsItWas)
{
    producer.Fill(std::vector<int16_t>(4096, 0));
    Tick();
    const std::vector<int32_t> shown = Ys();
    producer.Fill(ScopeSine(40, 4096));

    // A count of 4094 covers indices 0 to 4093, one short of the last index the spectrum needs.
    producer.count = 2048 + 2046;  // start 2048 needs s(2048 .. 4094)
    Tick();
    EXPECT_EQ(Ys(), shown) << "spectrum";
    producer.count = 2046;  // start 2047 (count before this request / 2)
    Tick();
    EXPECT_EQ(Ys(), shown);
    ASSERT_EQ(Set("fft", "time"), 1);
    // The count is 2552, so it covers indices up to 2551, one short of 1023 + 3·511 − 4 = 2552.
    producer.count = 1023 + 3 * kWidth - 4;  // start 1023 needs s(1023 .. 1023 + 3 W - 4)
    Tick();
    EXPECT_EQ(Ys(), shown) << "time";
    producer.answer = false;
    producer.count = 4096;
    Tick();
    EXPECT_EQ(Ys(), shown) << "no result";
    // That is five requests: the first tick plus the four refused ones.
    EXPECT_EQ(producer.requests, 5);

    producer.answer = true;
    producer.count = 1534;  // start 2048: not covered; the next start is 767
    Tick();
    // The count is 2297, so it covers up to index 2296 = 767 + 3·511 − 4, exactly what the time
    // trace needs.
    producer.count = 767 + 3 * kWidth - 3;
    Tick();
    EXPECT_NE(Ys(), shown) << "exactly covered";
}

TEST_F(ScopeDisplay, AsksOncePerIntervalAndNotWhileHoldingTheMouse)
{
    producer.Fill(std::vector<int16_t>(4096, 0));
    Tick();
    // Twenty-five milliseconds after the last request is not yet more than the interval, so this
    // tick does not ask.
    ticks.advance(25);
    SendMessage(Window("Scope1"), WM_TIMER, 0, 0);
    EXPECT_EQ(producer.requests, 1) << "25 ms are not more than the interval";
    ticks.advance(1);
    // A full 26 ms have passed, but no request is made while the window holds the mouse. The next
    // tick, after the mouse is released, asks.
    Window("Scope1")->grabMouse();
    SendMessage(Window("Scope1"), WM_TIMER, 0, 0);
    Window("Scope1")->releaseMouse();
    EXPECT_EQ(producer.requests, 1);
    SendMessage(Window("Scope1"), WM_TIMER, 0, 0);
    EXPECT_EQ(producer.requests, 2);
}

TEST_F(ScopeDisplayWithPicture, ShowsTheEqCurveWhichTheMouseEdits)
{
    const FILTERRESPONSE& response = scope->Response();
    // The curve has 512 points across a window 511 columns wide.
    ASSERT_EQ(response.PointCount(), 512);
    const QImage curve = Picture();
    // The lowest y is the highest gain, so this point is the peak.
    const auto& peak = response.Points()[size_t(std::min_element(response.Points().begin(), response.Points().end(),
                                                                 [](auto a, auto b) { return a.y < b.y; }) -
                                                response.Points().begin())];
    EXPECT_EQ(peak.y, 30) << "+12 dB at 212 Hz";
    EXPECT_EQ(curve.pixel(peak.x, peak.y) & 0xffffff, 0xffffffu);

    // Middle button: the first section's bypass flips; twice restores the curve exactly.
    SendMessage(Window("Scope1"), WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(response.Section(0).bypass, 1);
    EXPECT_NE(Picture(), curve);
    SendMessage(Window("Scope1"), WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(response.Section(0).bypass, 0);
    EXPECT_EQ(Picture(), curve);

    // A left drag moves the second section: x 300 is 10 kHz; without the button nothing changes.
    SendMessage(Window("Scope1"), WM_MOUSEMOVE, 0, 150 | (40 << 16));
    EXPECT_EQ(response.Section(1).frequency, 1000.0f);
    SendMessage(Window("Scope1"), WM_MOUSEMOVE, MK_LBUTTON, 300 | (40 << 16));
    EXPECT_EQ(response.Section(1).frequency, 10000.0f);
    EXPECT_NE(Picture(), curve);
}

TEST_F(ScopeDisplayWithPicture, ThePictureIsGivenBackWhenTheLibraryIsUnloaded)
{
    // The controls are deleted first, so none of them still uses the picture when the libraries
    // are unloaded.
    qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    a_UnloadLibrarys();
    QImage other(3, 5, QImage::Format_RGB32);
    other.fill(Qt::red);
    // The picture on disk is replaced with a 3×5 one, so a picture still held from before would
    // show up as its old 8×8 size.
    ASSERT_TRUE(other.save(QString::fromStdString(folder.file("Controls/Display.bmp")), "BMP"));
    KeloBitmap* picture = a_GetBitmap3("Controls\\Display.bmp");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 3) << "read anew: the library held it no more";
    a_UnregisterBitmap3("Controls\\Display.bmp");
}

}  // namespace
